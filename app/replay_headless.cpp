#include "app/replay_headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/drive_setup.h"
#include "app/exit.h"
#include "files/end_signal.h"
#include "host/desktop/signals.h"
#include "host/headless/scripted_input.h"
#include "picture/screen_picture.h"
#include "replay/load.h"

namespace snirkel {

PlaybackOutcome HeadlessPlayback::Play(const Replay& replay) {
  ScriptedInput host;
  return PlayReplay(replay, session, host, host);
}

int PlayReplayHeadless(const std::string& path, const Replay& replay, const Options& options) {
  CatchEndSignals();
  std::string error;
  ReplayDrive drive;
  if (!PrepareReplayDrive(options, drive, error)) return Fail(error);

  HeadlessPlayback playback(drive.checkpointPath);
  const PlaybackOutcome outcome = playback.Play(replay);
  for (const std::string& line : playback.host.errors) Fail(line);
  if (outcome.driveFailed) return Fail(DriveFailedLine(drive));
  if (outcome.mismatch) {
    Fail(ReplayMismatchLine(path, *outcome.mismatch));
    return kBadReplayExit;
  }
  // The result line is what the run is for: one that cannot be written (a full disk, a
  // reader gone) fails the run, though the picture is still saved.
  const bool told = std::printf("%s\n", outcome.summary.c_str()) >= 0 && std::fflush(stdout) == 0;
  const int toldError = errno;
  int exitCode = playback.session.ExitCode();
  if (!told) {
    Fail(std::string("cannot write the result line: ") + std::strerror(toldError));
    exitCode = 1;
  }
  if (options.picture.empty() || PendingEndSignal() != 0) return exitCode;
  if (!SaveScreenPicture(playback.session.console.screen, options.picture, error)) {
    Fail(options.picture + ": " + error);
    // Cut short by an end signal, the program ends as the signal asks.
    const int signal = PendingEndSignal();
    return signal != 0 ? 128 + signal : 1;
  }
  return exitCode;
}

}  // namespace snirkel
