#pragma once

// What the checkpoint store's tests on every host share: the file the game writes, the
// way a stop is caught, and the writes that every host must read back byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "machine/checkpoint_store.h"
#include "machine/service_stop.h"
#include "tests/support/file_bytes.h"

namespace snirkel::testing {

inline constexpr std::string_view kCheckpointBytes =
    "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,5000\r\n";

inline void Put(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Stop {
  std::string message;  // empty: no stop
  std::uint16_t location = 0;
};

inline Stop StopOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ServiceStop& stop) {
    return {stop.what(), stop.location()};
  }
  return {};
}

// Each write replaces the whole file, longer or shorter than before, even with nothing; a
// write that waits in memory is in the file once flushed.
inline void ExpectEachWriteReadBack(CheckpointStore& store) {
  const std::string longer(1000, 'x');  // more than one read's first buffer
  const std::string_view steps[] = {kCheckpointBytes, longer, "1\r\n", "", kCheckpointBytes};
  for (std::string_view bytes : steps) {
    SCOPED_TRACE(bytes.size());
    store.Write(bytes);
    EXPECT_EQ(store.Read(), bytes);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(FileBytes(store.HostPath()), bytes);
  }
}

}  // namespace snirkel::testing
