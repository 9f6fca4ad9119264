#pragma once

// The sink's monitor recorded with parec (raw s16le mono at 48 kHz, the sink's own format,
// so no sample is changed on the way), read through a pipe by a thread of the test that
// stamps each piece with the steady clock on arrival: a sample's index then maps to the
// time it was played (Recording::TimeOf).

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/fixture/child_process.h"

namespace snirkel::testing {

using SteadyTime = std::chrono::steady_clock::time_point;

struct Recording {
  struct Piece {
    SteadyTime arrival;
    std::size_t end;  // samples recorded with it
  };
  std::vector<std::int16_t> samples;
  std::vector<Piece> pieces;

  // When the sample was played: no sample arrives before it is played, so the piece that
  // came soonest after its samples, among those near this one, gives the mapping. Near
  // only: after a stall a server may catch up, and the mapping moves.
  SteadyTime TimeOf(std::size_t index) const;
};

class MonitorRecorder {
 public:
  // Records `source` of the server that `environment` finds; the pipe is made at
  // `fifoPath`. Check Started().
  MonitorRecorder(const EnvironmentChanges& environment, const std::string& source,
                  const std::string& fifoPath, const std::string& logPath);
  ~MonitorRecorder();
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  // Once the first samples came; false with what parec said if none came in `timeout`.
  bool AwaitStart(std::chrono::milliseconds timeout, std::string& error);
  // Until samples played after `time` have come.
  bool AwaitRecordedPast(SteadyTime time, std::chrono::milliseconds timeout);
  Recording Take() const;

 private:
  void Read();

  std::string logPath_;
  int fifo_ = -1;
  int wake_[2] = {-1, -1};
  std::unique_ptr<ChildProcess> parec_;
  std::thread reader_;
  mutable std::mutex mutex_;
  Recording recording_;
};

}  // namespace snirkel::testing
