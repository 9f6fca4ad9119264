#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_failure.h"
#include "files/host_file.h"
#include "machine/input_watch.h"

namespace snirkel {

class Console;

// The checkpoint file on the host. Every failure throws ServiceStop with the message
// the game shows for it, an end signal EndSignalStop. No file stays open after a call,
// unless the drive is ours alone (HeldFile). With a console, its watch hears of each
// failure and its stand-in files are asked first.
class CheckpointStore {
 public:
  explicit CheckpointStore(std::string hostPath, Console* console = nullptr,
                           DriveReach reach = DriveReach::Shared)
      : file_(std::move(hostPath), reach), console_(console) {}

  // Creates the file or replaces what it held with exactly `bytes`.
  void Write(std::string_view bytes);
  // The whole file as it stands.
  const std::string& Read();

  // Puts the last write into the file where it waits in memory, on a drive ours alone. Its
  // failure is for the host to tell: the game's call has returned long since.
  std::optional<FileFault> Flush() { return file_.Flush(); }

  // Something besides this program may reach the drive from now on.
  void ShareDrive() { file_.Share(); }

  const std::string& HostPath() const { return file_.Path(); }

 private:
  template <class HostCall>
  std::optional<FileFault> Call(FileCall call, const HostCall& hostCall);
  void StopOn(std::optional<FileFault> fault, FileCall call, std::uint16_t where);

  HeldFile file_;
  Console* console_;
  std::string buffer_;
  // Under stand-in files, what the last write put in the file, to be read back.
  std::string written_;
  bool readBack_ = false;
};

}  // namespace snirkel
