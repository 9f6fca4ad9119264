#pragma once

#include <string>
#include <string_view>

namespace snirkel {

// The checkpoint file on the host. Every failure throws ServiceStop with the message
// the game shows for it, an end signal EndSignalStop; no file stays open after a call.
class CheckpointStore {
 public:
  explicit CheckpointStore(std::string hostPath) : hostPath_(std::move(hostPath)) {}

  // Creates the file or replaces what it held with exactly `bytes`.
  void Write(std::string_view bytes);
  // The whole file as it stands.
  const std::string& Read();

  const std::string& HostPath() const { return hostPath_; }

 private:
  std::string hostPath_;
  std::string buffer_;
};

}  // namespace snirkel
