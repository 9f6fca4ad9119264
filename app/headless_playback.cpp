/*
 * Plays a replay on the test machine and turns the outcome into the lines and exit code its user
 * gets.
 */
#include "app/headless_playback.h"

#include "app/exit.h"
#include "host/headless/scripted_input.h"
#include "replay/load.h"

namespace snirkel {

PlaybackOutcome HeadlessPlayback::Play(const Replay& replay) {
  ScriptedInput script;
  return PlayReplay(replay, session, script, script);
}

PlaybackReport ReportPlayback(const HeadlessPlayback& playback, const PlaybackOutcome& outcome,
                              const std::string& name, std::string_view driveRoot) {
  PlaybackReport report{{}, playback.host.errors, playback.session.ExitCode()};
  // Asked before the mismatch: if both are set, the drive is blamed, not the replay, and the exit
  // code is 1 rather than kBadReplayExit.
  if (outcome.driveFailed) {
    report.errors.push_back(DriveFailedLine(driveRoot));
    report.exitCode = 1;
  } else if (outcome.mismatch) {
    report.errors.push_back(ReplayMismatchLine(name, *outcome.mismatch));
    report.exitCode = kBadReplayExit;
  } else {
    report.line = outcome.summary;
  }
  return report;
}

std::string DriveFailedLine(std::string_view driveRoot) {
  return "drive C: in " + std::string(driveRoot) + " failed; the replay could not be played out";
}

}  // namespace snirkel
