#pragma once

#include <optional>
#include <string>

#include "app/options.h"
#include "files/scratch_folder.h"

namespace snirkel {

// Drive C: in `stateFolder`, prepared: the checkpoint file's host path, or nothing and a line
// for the user.
std::optional<std::string> PrepareCheckpoint(const std::string& stateFolder, std::string& error);

// The drive a replay plays on: --state-dir's, locked as a game locks it, else a scratch one
// that goes with it, so that watching a game changes nothing of the player's own.
struct ReplayDrive {
  std::optional<ScratchFolder> scratch;
  std::string root;
  std::string checkpointPath;
};
bool PrepareReplayDrive(const Options& options, ReplayDrive& drive, std::string& error);
// The line for a replay cut short by its own drive's failure (PlaybackOutcome::driveFailed),
// which is no fault of the replay.
std::string DriveFailedLine(const ReplayDrive& drive);

}  // namespace snirkel
