#include "app/replay_headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/drive_setup.h"
#include "app/exit.h"
#include "app/output_file.h"
#include "files/end_signal.h"
#include "host/desktop/signals.h"
#include "host/headless/scripted_input.h"
#include "picture/indexed_png.h"
#include "replay/animation_capture.h"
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
  // The film goes out frame by frame as it is made, so its length costs no memory.
  std::optional<OutputFile> film;
  std::optional<AnimatedGif> gif;
  if (!options.animation.empty()) {
    film.emplace(options.animation);
    if (film->Error().empty()) {
      gif.emplace(Screen::kWidth, Screen::kHeight, options.scale.value_or(1),
                  [&film](std::string_view bytes) { return film->Write(bytes); });
    }
  }
  const PlaybackOutcome outcome = gif ? PlayFilmed(playback, replay, *gif) : playback.Play(replay);
  const PlaybackReport report = ReportPlayback(playback, outcome, path, drive.root);
  for (const std::string& line : report.errors) Fail(line);
  if (report.line.empty()) return report.exitCode;
  // The result line is what the run is for: one that cannot be written (a full disk, a
  // reader gone) fails the run, though the pictures are still saved. A picture sent to
  // stdout has it to itself, and the line goes to stderr.
  std::optional<OutputFile> picture;
  if (!options.picture.empty()) picture.emplace(options.picture);
  std::FILE* result = (picture && picture->Stream() == stdout) || (film && film->Stream() == stdout)
                          ? stderr
                          : stdout;
  const bool told =
      std::fprintf(result, "%s\n", report.line.c_str()) >= 0 && std::fflush(result) == 0;
  const int toldError = errno;
  int exitCode = report.exitCode;
  if (!told) {
    Fail(std::string("cannot write the result line: ") + std::strerror(toldError));
    exitCode = 1;
  }
  if (PendingEndSignal() != 0) return exitCode;
  if (picture) {
    std::string png;
    if (!EncodeScreenPng(playback.session.console.screen, png, error)) {
      return SaveFailed(options.picture, error);
    }
    picture->Write(png);
    if (!picture->Finish(error)) return SaveFailed(options.picture, error);
  }
  if (film) {
    const bool made = gif && gif->Finish(error);
    // The file's own failure is the one to tell, not giflib's words for it.
    if (!film->Error().empty()) return SaveFailed(options.animation, film->Error());
    if (!made || !film->Finish(error)) return SaveFailed(options.animation, error);
  }
  return exitCode;
}

}  // namespace snirkel
