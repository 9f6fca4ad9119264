// Snirkel: the program's entry. Without arguments it plays in the window, as the original
// did; the options are the port's own.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/arguments.h"
#include "app/drive_setup.h"
#include "app/exit.h"
#include "app/options.h"
#include "app/output_file.h"
#include "app/replay_headless.h"
#include "files/drive.h"
#include "files/utf8_path.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/running_copy.h"
#include "host/desktop/signals.h"
#include "host/session.h"
#include "replay/file.h"
#include "replay/link.h"
#include "replay/load.h"
#include "replay/play.h"
#include "version.h"

namespace {

#ifdef SNIRKEL_UNPACED
constexpr bool kPaced = false;
#else
constexpr bool kPaced = true;
#endif

using snirkel::Fail;
using snirkel::kBadReplayExit;
using snirkel::kUsageExit;

// The folder that holds drive C:, the replays and the window's place.
std::optional<std::string> StateFolder(const snirkel::Options& options, std::string& error) {
  if (!options.stateDir.empty()) return options.stateDir;
  const std::optional<std::string> root = snirkel::DriveRootFromEnvironment(error);
  if (!root) return std::nullopt;
  return snirkel::Utf8FromPath(snirkel::PathFromUtf8(*root).parent_path());
}

snirkel::DesktopOptions WindowOptions(const snirkel::Options& options) {
  snirkel::DesktopOptions sdl;
  sdl.paced = kPaced;
  sdl.fullscreen = options.fullscreen.value_or(false);
  sdl.scale = options.scale;
  sdl.sound = options.sound;
  return sdl;
}

// Records every game into the state folder's replays; without a file it is still played.
int PlayAndRecord(snirkel::Session& session, snirkel::DesktopHost& host,
                  const std::string& stateFolder) {
  std::string error;
  std::unique_ptr<snirkel::ReplayFile> file =
      snirkel::ReplayFile::Create(stateFolder, std::time(nullptr), error);
  if (!file) std::fprintf(stderr, "snirkel: no replay of this game: %s\n", error.c_str());
  std::optional<snirkel::ReplayRecorder> recorder;
  if (file) session.console.watch = &recorder.emplace(*file);
  snirkel::HostLoop(session, host, host).Run();
  if (recorder) recorder->End(session.Passes(), session.ExitCode());
  return session.ExitCode();
}

int Play(const snirkel::Options& options) {
  std::string error;
  const std::optional<std::string> stateFolder = StateFolder(options, error);
  if (!stateFolder) return Fail(error);
  std::string warning;
  if (!snirkel::LockStateFolder(*stateFolder, error, warning)) {
    // Started again, the game shows the copy that plays rather than a message about it.
    if (error.starts_with(snirkel::kAlreadyRunning) && snirkel::BringRunningCopyForward()) {
      return snirkel::FailOnStderr(error);
    }
    return Fail(error);
  }
  if (!warning.empty()) snirkel::Warn(warning);
  const std::optional<std::string> checkpointPath = snirkel::PrepareCheckpoint(*stateFolder, error);
  if (!checkpointPath) return Fail(error);

  snirkel::DesktopOptions sdl = WindowOptions(options);
  sdl.stateFolder = *stateFolder;
  std::unique_ptr<snirkel::DesktopHost> host = snirkel::CreateDesktopHost(sdl, error);
  if (!host) return Fail(error);
  snirkel::Session session(*host, *checkpointPath);
  host->Show(session.console.screen);
  return PlayAndRecord(session, *host, *stateFolder);
}

// A replay in the window at its recorded pace. It touches nothing of the state folder, so
// it may run beside a game: its drive is a scratch one (or --state-dir's).
int Watch(const std::string& name, const snirkel::Options& options, const snirkel::Replay& replay) {
  std::string error;
  snirkel::ReplayDrive drive;
  if (!snirkel::PrepareReplayDrive(options, drive, error)) return Fail(error);
  std::unique_ptr<snirkel::DesktopHost> host =
      snirkel::CreateDesktopHost(WindowOptions(options), error);
  if (!host) return Fail(error);
  snirkel::Session session(*host, drive.checkpointPath);
  host->Show(session.console.screen);
  const snirkel::PlaybackOutcome outcome = snirkel::PlayReplay(replay, session, *host, *host);
  if (!outcome.mismatch) return session.ExitCode();
  if (outcome.driveFailed) return Fail(snirkel::DriveFailedLine(drive));
  Fail(snirkel::ReplayMismatchLine(name, *outcome.mismatch));
  return kBadReplayExit;
}

// Whether what went to stdout reached it; else it says so, on stderr, and gives 1.
int Told(const char* what) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  return snirkel::FailOnStderr(std::string("cannot write ") + what +
                               " to the standard output: " + std::strerror(errno));
}

// Prints the fragment of a link that holds the replay file at `path`.
int PrintReplayLink(const std::string& path) {
  std::string text;
  std::string error;
  if (!snirkel::LoadReplay(path, text, error)) {
    Fail(error);
    return kBadReplayExit;
  }
  const std::string fragment = snirkel::ReplayLinkFragment(text);
  if (fragment.empty()) return Fail(path + ": out of memory");
  std::printf("%s\n", fragment.c_str());
  return Told("the link");
}

// The replay named on the command line: a file, or a link that holds one.
std::optional<snirkel::Replay> ReadReplay(const std::string& value, std::string& name,
                                          std::string& error) {
  if (!snirkel::IsReplayLink(value)) {
    name = value;
    return snirkel::LoadReplay(value, error);
  }
  name = "replay link";
  std::string why;
  const std::optional<std::string> text = snirkel::ReplayFromLink(value, why);
  if (!text) {
    error = snirkel::NotAReplayLinkLine(why);
    return std::nullopt;
  }
  std::optional<snirkel::Replay> replay = snirkel::ParseLinkedReplay(*text, error);
  return replay;
}

}  // namespace

int main(int argc, char** argv) {
  snirkel::IgnoreLostReaders();
  snirkel::HoldClosedStandardStreams();
  const std::vector<std::string> utf8 = snirkel::Utf8Arguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin() + (utf8.empty() ? 0 : 1), utf8.end());
  snirkel::Options options;
  std::string error;
  if (!snirkel::ParseOptions(args, options, error)) {
    Fail(error);
    std::fwrite(snirkel::Usage().data(), 1, snirkel::Usage().size(), stderr);
    return kUsageExit;
  }
  switch (options.action) {
    case snirkel::Options::Action::kHelp:
      std::fwrite(snirkel::Usage().data(), 1, snirkel::Usage().size(), stdout);
      return Told("the help");
    case snirkel::Options::Action::kVersion:
      std::printf("snirkel %s\n", snirkel::kVersion);
      return Told("the version");
    case snirkel::Options::Action::kPlay:
      break;
  }
  if (!options.replayLink.empty()) return PrintReplayLink(options.replayLink);
  if (options.replay.empty()) return Play(options);
  // An output that would write over the replay, or over the other, is refused before
  // anything is played or written.
  if (options.headless) {
    const std::string inTheWay = snirkel::OutputsInTheWay(
        options, snirkel::IsReplayLink(options.replay) ? std::string() : options.replay);
    if (!inTheWay.empty()) {
      Fail(inTheWay);
      return kUsageExit;
    }
  }
  // A bad replay is refused before anything is made or opened.
  std::string name;
  const std::optional<snirkel::Replay> replay = ReadReplay(options.replay, name, error);
  if (!replay) {
    Fail(error);
    return kBadReplayExit;
  }
  if (options.headless) return snirkel::PlayReplayHeadless(name, *replay, options);
  return Watch(name, options, *replay);
}
