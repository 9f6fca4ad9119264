#include "machine/checkpoint_store.h"

#include <cstdint>
#include <optional>

#include "files/end_signal.h"
#include "files/host_file.h"
#include "machine/service_stop.h"

namespace snirkel {
namespace {

// The game writes tens of bytes; a file far longer is not one it wrote.
constexpr std::size_t kMaxFileBytes = 4096;

void StopOn(const std::optional<FileFault>& fault, std::uint16_t where) {
  if (!fault) return;
  const int signal = PendingEndSignal();
  if (fault->failure == FileFailure::Interrupted && signal != 0) throw EndSignalStop{signal};
  throw ServiceStop(FileFailureMessage(*fault), where);
}

}  // namespace

void CheckpointStore::Write(std::string_view bytes) {
  StopOn(OverwriteFile(hostPath_, bytes), location::kCheckpointWrite);
}

const std::string& CheckpointStore::Read() {
  StopOn(ReadSmallFile(hostPath_, kMaxFileBytes, buffer_), location::kCheckpointRead);
  return buffer_;
}

}  // namespace snirkel
