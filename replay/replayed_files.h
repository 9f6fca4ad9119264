#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/input_watch.h"
#include "replay/format.h"

namespace snirkel {

// The files of a replay: each file call that failed in the recorded run fails the same way
// at its pass, and every other call goes to the host. A recorded failure that the game
// passes by without the call means the replay is not of this game; the first is kept for
// the report.
class ReplayedFiles final : public StandInFiles {
 public:
  explicit ReplayedFiles(std::vector<ReplayFailure> failures) : failures_(std::move(failures)) {}

  std::optional<FileFault> Fault(std::uint64_t pass, FileCall call) override;
  void HostFailed() override { driveFailed_ = true; }

  // The first recorded failure the game did not have; after the whole run (`wholeRun`),
  // also one it never came to.
  std::optional<ReplayError> Mismatch(bool wholeRun) const;
  // A host call failed that the recorded run made without failure: the replay's own drive
  // failed.
  bool DriveFailed() const { return driveFailed_; }

 private:
  std::vector<ReplayFailure> failures_;
  std::size_t next_ = 0;
  bool driveFailed_ = false;
  std::optional<ReplayError> mismatch_;
};

}  // namespace snirkel
