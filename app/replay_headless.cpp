/*
 * Plays a replay without a window and reports on it: the drive first, then the playback, its
 * result line, and last the picture and the animation. For an animation the playback runs through
 * an AnimationCapture, which films into the GIF as the host loop waits. A game that did not follow
 * the replay, or whose drive failed, ends with its error lines and saves nothing.
 */
#include "app/replay_headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/animation_capture.h"
#include "app/drive_setup.h"
#include "app/exit.h"
#include "files/end_signal.h"
#include "files/saved_file.h"
#include "host/desktop/signals.h"
#include "host/headless/scripted_input.h"
#include "picture/screen_picture.h"
#include "replay/load.h"

namespace snirkel {

PlaybackOutcome PlayFilmed(HeadlessPlayback& playback, const Replay& replay, AnimatedGif& gif) {
  ScriptedInput host;
  Session& session = playback.session;
  AnimationCapture capture(host, host, session, session.console.screen, gif);
  PlaybackOutcome outcome = PlayReplay(replay, session, host, capture);
  // The last frame waits in `capture` until its length is known, so this must come before the
  // caller finishes the GIF.
  capture.Finish();
  return outcome;
}

namespace {

// Cut short by an end signal, the program ends as the signal asks.
int SaveFailed(const std::string& path, const std::string& error) {
  Fail(path + ": " + error);
  const int signal = PendingEndSignal();
  // SIGTERM (15) gives 143, as shells report it; without a signal the code is 1.
  return signal != 0 ? 128 + signal : 1;
}

}  // namespace

int PlayReplayHeadless(const std::string& path, const Replay& replay, const Options& options) {
  CatchEndSignals();
  std::string error;
  ReplayDrive drive;
  if (!PrepareReplayDrive(options, drive, error)) return Fail(error);

  HeadlessPlayback playback(drive.checkpointPath);
  std::optional<AnimatedGif> gif;
  if (!options.animation.empty())
    gif.emplace(Screen::kWidth, Screen::kHeight, options.scale.value_or(1));
  const PlaybackOutcome outcome = gif ? PlayFilmed(playback, replay, *gif) : playback.Play(replay);
  const PlaybackReport report = ReportPlayback(playback, outcome, path, drive.root);
  for (const std::string& line : report.errors) Fail(line);
  if (report.line.empty()) return report.exitCode;
  // The result line is what the run is for: one that cannot be written (a full disk, a
  // reader gone) fails the run, though the pictures are still saved.
  const bool told = std::printf("%s\n", report.line.c_str()) >= 0 && std::fflush(stdout) == 0;
  // Kept before Fail, whose own writing may change errno.
  const int toldError = errno;
  int exitCode = report.exitCode;
  if (!told) {
    Fail(std::string("cannot write the result line: ") + std::strerror(toldError));
    exitCode = 1;
  }
  // A signal that came before this point skips both files.
  if (PendingEndSignal() != 0) return exitCode;
  if (!options.picture.empty() &&
      !SaveScreenPicture(playback.session.console.screen, options.picture, error)) {
    return SaveFailed(options.picture, error);
  }
  if (gif) {
    std::string bytes;
    if (!gif->Finish(bytes, error)) return SaveFailed(options.animation, error);
    if (!SaveWholeFile(options.animation, bytes, error)) {
      return SaveFailed(options.animation, error);
    }
  }
  return exitCode;
}

}  // namespace snirkel
