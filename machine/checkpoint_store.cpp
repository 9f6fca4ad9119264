#include "machine/checkpoint_store.h"

#include <cstdint>
#include <optional>

#include "files/end_signal.h"
#include "files/host_file.h"
#include "machine/console.h"
#include "machine/service_stop.h"

namespace snirkel {
namespace {

// The game writes tens of bytes; a file far longer is not one it wrote.
constexpr std::size_t kMaxFileBytes = 4096;

}  // namespace

void CheckpointStore::StopOn(std::optional<FileFault> fault, FileCall call, std::uint16_t where) {
  if (!fault) return;
  const int signal = PendingEndSignal();
  // The signal ends the program, as the replay's end says; no failure of the game's.
  if (fault->failure == FileFailure::Interrupted && signal != 0) throw EndSignalStop{signal};
  if (console_ != nullptr && console_->watch != nullptr) {
    console_->watch->FileFailed(console_->Passes(), call, *fault);
  }
  throw ServiceStop(FileFailureMessage(*fault), where);
}

// A call that failed in the recorded run fails so again, and the host is not asked: what
// it would do now has no part in the game that was played.
template <class HostCall>
std::optional<FileFault> CheckpointStore::Call(FileCall call, const HostCall& hostCall) {
  StandInFiles* files = console_ != nullptr ? console_->standInFiles : nullptr;
  if (files == nullptr) return hostCall();
  if (std::optional<FileFault> recorded = files->Fault(console_->Passes(), call)) return recorded;
  std::optional<FileFault> fault = hostCall();
  if (fault) files->HostFailed();
  return fault;
}

void CheckpointStore::Write(std::string_view bytes) {
  constexpr FileCall kCall = FileCall::CheckpointWrite;
  readBack_ = false;
  // A replay's checkpoints are made again by playing it again: they need not wait for the
  // disk, which would hold a headless replay to the disk's pace.
  const bool replayed = console_ != nullptr && console_->standInFiles != nullptr;
  const Outlast outlast = replayed ? Outlast::Kill : Outlast::Crash;
  StopOn(Call(kCall, [&] { return file_.Overwrite(bytes, outlast); }), kCall,
         location::kCheckpointWrite);
  if (replayed) {
    written_.assign(bytes);
    readBack_ = true;
  }
}

const std::string& CheckpointStore::Read() {
  constexpr FileCall kCall = FileCall::CheckpointRead;
  StopOn(Call(kCall, [&] { return file_.Read(kMaxFileBytes, buffer_); }), kCall,
         location::kCheckpointRead);
  // In the recorded run the file gave back what was written to it. A drive that does not
  // (a device that keeps nothing, another program writing) fails under the replay, which
  // is then not to blame for the game going another way.
  if (readBack_ && written_ != buffer_ && console_->standInFiles != nullptr) {
    console_->standInFiles->HostFailed();
  }
  return buffer_;
}

}  // namespace snirkel
