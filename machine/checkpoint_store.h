#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_failure.h"
#include "machine/input_watch.h"

namespace snirkel {

class Console;

// The checkpoint file on the host. Every failure throws ServiceStop with the message
// the game shows for it, an end signal EndSignalStop; no file stays open after a call.
// With a console, its watch hears of each failure and its stand-in files are asked first.
class CheckpointStore {
 public:
  explicit CheckpointStore(std::string hostPath, Console* console = nullptr)
      : hostPath_(std::move(hostPath)), console_(console) {}

  // Creates the file or replaces what it held with exactly `bytes`.
  void Write(std::string_view bytes);
  // The whole file as it stands.
  const std::string& Read();

  const std::string& HostPath() const { return hostPath_; }

 private:
  template <class HostCall>
  std::optional<FileFault> Call(FileCall call, const HostCall& hostCall);
  void StopOn(std::optional<FileFault> fault, FileCall call, std::uint16_t where);

  std::string hostPath_;
  Console* console_;
  std::string buffer_;
};

}  // namespace snirkel
