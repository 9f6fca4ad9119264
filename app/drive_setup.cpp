/*
 * Gets drive C: ready under a state folder and finds the checkpoint file's host path. A replay
 * first settles which folder to use, the locked one from the options or a fresh scratch one, then
 * goes through the same PrepareCheckpoint as a game.
 */
#include "app/drive_setup.h"

#include <cstdio>
#include <exception>

#include "app/headless_playback.h"
#include "files/dos_path.h"
#include "files/drive.h"
#include "files/utf8_path.h"
#include "game/checkpoint_file.h"

namespace snirkel {

namespace {

std::string DriveRoot(const std::string& stateFolder) {
  return Utf8FromPath(PathFromUtf8(stateFolder) / "drive_c");
}

}  // namespace

std::optional<std::string> PrepareCheckpoint(const std::string& stateFolder, std::string& error) {
  const std::string root = DriveRoot(stateFolder);
  if (!PrepareDrive(root, error)) return std::nullopt;
  std::optional<std::string> checkpointPath = MapDosPath(kCheckpointDosPath, root);
  if (!checkpointPath) error = "cannot map the checkpoint file onto " + root;
  return checkpointPath;
}

bool PrepareReplayDrive(const Options& options, ReplayDrive& drive, std::string& error) {
  std::string folder = options.stateDir;
  if (!folder.empty()) {
    // A state folder that a game may be playing on: the replay takes it as a game does, or
    // it would write the live game's checkpoint under it.
    std::string warning;
    if (!LockStateFolder(folder, error, warning)) return false;
    if (!warning.empty()) std::fprintf(stderr, "snirkel: %s\n", warning.c_str());
  }
  if (folder.empty()) {
    try {
      // The scratch folder lives inside `drive`, so the caller keeps `drive` for as long as the
      // session plays.
      folder = drive.scratch.emplace().File("");
    } catch (const std::exception& failure) {
      error = failure.what();
      return false;
    }
  }
  // Set before the preparation that may fail, so `root` names the folder on either result.
  drive.root = DriveRoot(folder);
  std::optional<std::string> checkpointPath = PrepareCheckpoint(folder, error);
  if (checkpointPath) drive.checkpointPath = std::move(*checkpointPath);
  return checkpointPath.has_value();
}

std::string DriveFailedLine(const ReplayDrive& drive) {
  return DriveFailedLine(std::string_view(drive.root));
}

}  // namespace snirkel
