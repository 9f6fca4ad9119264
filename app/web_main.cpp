// Snirkel in a browser tab: the same game on the browser machine, run by the one host loop.
// The page calls in from a timer set to the loop's next wake-up, and with every key; while
// the game waits on a key no timer runs. Drive C: is the page's storage, mounted at /drive_c.
#include <emscripten.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/exit.h"
#include "app/headless_playback.h"
#include "files/dos_path.h"
#include "files/drive.h"
#include "files/file_failure.h"
#include "files/host_file.h"
#include "files/scratch_folder.h"
#include "game/checkpoint_file.h"
#include "host/pad_input.h"
#include "host/session.h"
#include "host/standard_gamepad.h"
#include "host/tap_key.h"
#include "host/web/canvas_view.h"
#include "host/web/dom_keys.h"
#include "host/web/web_host.h"
#include "machine/checkpoint_store.h"
#include "replay/link.h"
#include "replay/load.h"
#include "replay/play.h"
#include "replay/recorder.h"

namespace {

constexpr const char* kDriveRoot = "/drive_c";

EM_JS(void, PageFail, (const char* line), { SnirkelPage.fail(UTF8ToString(line)); });

// What snirkel_run and the others give the page: when to call again, in its own
// milliseconds (performance.now()), or one of these.
constexpr double kOnlyOnInput = -1;
constexpr double kEnded = -2;

// One run of the program: a fresh session and loop, and its replay, kept as the page's last.
struct Run {
  Run(snirkel::WebHost& host, const std::string& checkpointPath, snirkel::DriveReach reach,
      snirkel::PageClock& clock, snirkel::PageEvents& events, snirkel::ReplayText& replay)
      : session(host, checkpointPath, reach), recorder(replay), loop(session, clock, events) {
    session.console.watch = &recorder;
  }

  snirkel::Session session;
  snirkel::ReplayRecorder recorder;
  snirkel::HostLoop loop;
  bool endRecorded = false;
};

struct Page {
  snirkel::WebHost host;
  snirkel::PageClock clock;
  snirkel::PageEvents events;
  snirkel::CanvasView view;
  std::string checkpointPath;
  snirkel::ReplayText replay;
  std::unique_ptr<Run> run;
  snirkel::PadSet pads;
  // The drive lives in the page's memory, and only the module's own calls change it until
  // the page hands its file system to a script (snirkel_share_drive).
  snirkel::DriveReach reach = snirkel::DriveReach::OursAlone;
};

std::optional<Page> page;

// Runs what is due, shows the screen and says when to call again.
double RunDue() {
  Run& run = *page->run;
  const std::optional<std::int64_t> wake = run.loop.RunDue();
  page->view.Present(run.session.console.screen);
  if (run.loop.Ended()) {
    if (!run.endRecorded) run.recorder.End(run.session.Passes(), run.session.ExitCode());
    run.endRecorded = true;
    return kEnded;
  }
  return wake ? static_cast<double>(*wake) / 1e6 : kOnlyOnInput;
}

bool Running() {
  return page && page->run && !page->run->loop.Ended();
}

void Give(snirkel::HostEvent::Kind kind, snirkel::KeyText key = {}) {
  page->run->loop.Give({kind, key, 0, page->clock.Nanos(), std::nullopt});
}

}  // namespace

extern "C" {

// A fresh run of the program, as if started anew; the drive keeps its files. Gives when to
// call snirkel_run.
EMSCRIPTEN_KEEPALIVE double snirkel_start() {
  if (!page) return kEnded;
  page->run.reset();
  page->replay.text.clear();
  page->run = std::make_unique<Run>(page->host, page->checkpointPath, page->reach, page->clock,
                                    page->events, page->replay);
  page->view.Invalidate();
  return RunDue();
}

// Runs what real time has brought due and shows the screen; gives when to call again, in
// page milliseconds, or -1 (only after input) or -2 (the program has ended).
EMSCRIPTEN_KEEPALIVE double snirkel_run() {
  if (!page || !page->run) return kEnded;
  return RunDue();
}

// The page was hidden, or is shown again: the machine stands still meanwhile and does not
// rush to catch up.
EMSCRIPTEN_KEEPALIVE void snirkel_pause() {
  if (Running()) Give(snirkel::HostEvent::Kind::kPause);
}
EMSCRIPTEN_KEEPALIVE void snirkel_resume() {
  if (Running()) Give(snirkel::HostEvent::Kind::kResume);
}

// A key press from the page, taken at the pass real time has reached. True when it gave the
// game a key; snirkel_run runs it.
EMSCRIPTEN_KEEPALIVE bool snirkel_key(const char* key, bool ctrl, bool alt, bool meta) {
  if (!Running()) return false;
  const snirkel::KeyText text = snirkel::KeyFromDomKey(key, {ctrl, alt, meta});
  if (text.Empty()) return false;
  Give(snirkel::HostEvent::Kind::kKey, text);
  return true;
}

// A tap on the picture at screen pixel (x, y): the game's routine says what key it is.
EMSCRIPTEN_KEEPALIVE void snirkel_tap(int x, int y) {
  if (!Running()) return;
  const snirkel::KeyText text = snirkel::TapKey(page->run->session.routine, x, y);
  if (!text.Empty()) Give(snirkel::HostEvent::Kind::kKey, text);
}

// A standard gamepad as the page read it (bit i of `pressed` is its button i), taken at the
// pass real time has reached; snirkel_run runs what it typed.
EMSCRIPTEN_KEEPALIVE void snirkel_pad(int index, unsigned pressed, double stickX, double stickY) {
  if (!page) return;
  const snirkel::PadKeys typed =
      page->pads.Update(index, snirkel::StandardGamepadState(pressed, stickX, stickY));
  if (!Running()) return;
  for (const snirkel::KeyText key : typed) Give(snirkel::HostEvent::Kind::kKey, key);
}

EMSCRIPTEN_KEEPALIVE void snirkel_pad_gone(int index) {
  if (page) page->pads.Remove(index);
}

EMSCRIPTEN_KEEPALIVE double snirkel_passes() {
  return page && page->run ? static_cast<double>(page->run->session.console.Passes()) : 0;
}

// The replay of the run so far (or of the last one, once it has ended), for the page to
// download.
EMSCRIPTEN_KEEPALIVE const char* snirkel_input_record() {
  return page ? page->replay.text.c_str() : "";
}

// The routine the game is in, by name: whether a run is still in play, asked of the game.
EMSCRIPTEN_KEEPALIVE const char* snirkel_routine() {
  return page && page->run ? snirkel::RoutineName(page->run->session.routine) : "";
}

// Whether a level is in play, as the game tells: the page keeps its sound running then,
// and lets it sleep on the title, the menus and the end screens.
EMSCRIPTEN_KEEPALIVE bool snirkel_in_play() {
  return Running() && snirkel::InPlay(page->run->session.routine);
}

EMSCRIPTEN_KEEPALIVE const char* snirkel_checkpoint_path() {
  return page ? page->checkpointPath.c_str() : "";
}

}  // extern "C"

// --- replays watched, links, and the fast playback ---

namespace {

// Drive C: for a replay: a fresh folder in the module's memory, gone with the playback, so
// that nothing of the player's own drive or checkpoint is touched.
struct ScratchDrive {
  snirkel::ScratchFolder folder;
  std::string root = folder.File("drive_c");
  std::string checkpointPath;
};

std::unique_ptr<ScratchDrive> MakeScratchDrive(std::string& error) {
  std::unique_ptr<ScratchDrive> drive;
  try {
    drive = std::make_unique<ScratchDrive>();
  } catch (const std::exception& failure) {
    error = failure.what();
    return nullptr;
  }
  if (!snirkel::PrepareDrive(drive->root, error)) return nullptr;
  const std::optional<std::string> path =
      snirkel::MapDosPath(snirkel::kCheckpointDosPath, drive->root);
  if (!path) {
    error = "cannot map the checkpoint file onto " + drive->root;
    return nullptr;
  }
  drive->checkpointPath = *path;
  return drive;
}

// A replay played in the canvas at its recorded pace, as the window's viewer plays it.
struct Watching {
  Watching(snirkel::Replay played, std::string named, std::unique_ptr<ScratchDrive> scratch)
      : replay(std::move(played)),
        name(std::move(named)),
        drive(std::move(scratch)),
        session(page->host, drive->checkpointPath, page->reach),
        playback(replay, session, page->clock, page->events) {}

  snirkel::Replay replay;
  std::string name;
  std::unique_ptr<ScratchDrive> drive;
  snirkel::Session session;
  snirkel::ReplayPlayback playback;
  bool ended = false;
  bool mismatch = false;
};

std::unique_ptr<Watching> watching;
// What the page last asked of a replay came to: how the game went, or what is wrong.
std::string watchLine;
// Bytes the page takes from the module (a link's packed replay).
std::string handed;

// What the desktop's `--replay FILE --headless` gives: stdout's line, stderr's lines, the
// exit code, and the checkpoint and the last screen it leaves.
struct FastResult {
  std::string line;
  std::string errors;
  int exitCode = 0;
  bool wroteCheckpoint = false;
  std::string checkpoint;
  std::vector<std::uint8_t> rgb;
};
FastResult fast;

// The replay file `name` in `folder`, read as the desktop reads one: its words for a fault.
std::optional<snirkel::Replay> LoadFrom(const char* folder, const char* name, std::string& error) {
  // Named as the player named it, with no folder: the line then reads as the desktop's.
  if (chdir(folder) != 0) {
    error = std::string("cannot enter ") + folder;
    return std::nullopt;
  }
  std::optional<snirkel::Replay> replay = snirkel::LoadReplay(name, error);
  chdir("/");
  return replay;
}

void EndRunningGame() {
  if (!Running()) return;
  Give(snirkel::HostEvent::Kind::kEnd);
  RunDue();
}

// A replay refused leaves what plays, if anything, playing.
bool StartWatching(std::optional<snirkel::Replay> replay, const std::string& name) {
  if (!replay) return false;
  std::string error;
  std::unique_ptr<ScratchDrive> drive = MakeScratchDrive(error);
  if (!drive) {
    watchLine = error;
    return false;
  }
  EndRunningGame();
  watching.reset();
  watching = std::make_unique<Watching>(std::move(*replay), name, std::move(drive));
  watchLine.clear();
  page->view.Invalidate();
  return true;
}

void FinishWatching() {
  Watching& watch = *watching;
  watch.ended = true;
  const snirkel::PlaybackOutcome outcome = watch.playback.Outcome();
  watch.mismatch = outcome.mismatch.has_value();
  if (!outcome.mismatch) {
    watchLine = outcome.summary;
  } else if (outcome.driveFailed) {
    watchLine = snirkel::DriveFailedLine(watch.drive->root);
  } else {
    watchLine = snirkel::ReplayMismatchLine(watch.name, *outcome.mismatch);
  }
}

double WatchDue() {
  Watching& watch = *watching;
  if (watch.ended) return kEnded;
  snirkel::HostLoop& loop = watch.playback.Loop();
  const std::optional<std::int64_t> wake = loop.RunDue();
  page->view.Present(watch.session.console.screen);
  // A replay the game does not follow stops where that shows.
  if (!loop.Ended() && watch.playback.MismatchSoFar()) {
    loop.Give({snirkel::HostEvent::Kind::kEnd, {}, 0, page->clock.Nanos(), std::nullopt});
  }
  if (!loop.Ended()) return wake ? static_cast<double>(*wake) / 1e6 : kOnlyOnInput;
  FinishWatching();
  return kEnded;
}

bool Watched() {
  return page && watching && !watching->ended;
}

void Steer(snirkel::HostEvent::Kind kind, snirkel::KeyText key = {}) {
  const std::optional<snirkel::HostEvent> steered =
      snirkel::ReplayEvents::Steer({kind, key, 0, page->clock.Nanos(), std::nullopt});
  if (steered) watching->playback.Loop().Give(*steered);
}

}  // namespace

extern "C" {

// The replay file `name` the page put in `folder` (at most one byte past a replay's bound)
// starts playing; false, and snirkel_watch_line says why, when it is no replay.
EMSCRIPTEN_KEEPALIVE bool snirkel_watch_file(const char* folder, const char* name) {
  if (!page) return false;
  return StartWatching(LoadFrom(folder, name, watchLine), name);
}

// The replay unpacked from a link starts playing, named as the desktop names one.
EMSCRIPTEN_KEEPALIVE bool snirkel_watch_link(const char* text, int size) {
  if (!page) return false;
  const std::string_view bytes(text, static_cast<std::size_t>(size));
  return StartWatching(snirkel::ParseLinkedReplay(bytes, watchLine), "replay link");
}

// The page's own last game again, once it has ended.
EMSCRIPTEN_KEEPALIVE bool snirkel_watch_last() {
  if (!page || !page->run || Running()) return false;
  snirkel::ReplayError fault;
  std::optional<snirkel::Replay> replay = snirkel::ParseReplay(page->replay.text, fault);
  if (!replay)
    watchLine = "the last game: line " + std::to_string(fault.line) + ": " + fault.message;
  return StartWatching(std::move(replay), "the last game");
}

// As snirkel_run, for the replay being watched.
EMSCRIPTEN_KEEPALIVE double snirkel_watch_run() {
  return page && watching ? WatchDue() : kEnded;
}

// A key or the stop control while a replay plays: Escape and the stop end it, and the
// viewer's other keys are dropped.
EMSCRIPTEN_KEEPALIVE void snirkel_watch_key(const char* key) {
  if (!Watched()) return;
  const snirkel::KeyText text = snirkel::KeyFromDomKey(key, {});
  if (!text.Empty()) Steer(snirkel::HostEvent::Kind::kKey, text);
}
EMSCRIPTEN_KEEPALIVE void snirkel_watch_stop() {
  if (Watched()) Steer(snirkel::HostEvent::Kind::kKey, snirkel::keys::kEscape);
}
EMSCRIPTEN_KEEPALIVE void snirkel_watch_pause(bool paused) {
  if (Watched())
    Steer(paused ? snirkel::HostEvent::Kind::kPause : snirkel::HostEvent::Kind::kResume);
}

EMSCRIPTEN_KEEPALIVE const char* snirkel_watch_line() {
  return watchLine.c_str();
}
// Whether the replay watched last was not of this game.
EMSCRIPTEN_KEEPALIVE bool snirkel_watch_mismatch() {
  return watching && watching->mismatch;
}

// A script is given the page's file system (the tests, or a player at the browser's
// console): from now on the drive is not the module's alone, and no file is held open.
EMSCRIPTEN_KEEPALIVE void snirkel_share_drive() {
  if (!page) return;
  page->reach = snirkel::DriveReach::Shared;
  if (page->run) page->run->session.checkpoint.ShareDrive();
  if (watching) watching->session.checkpoint.ShareDrive();
}

// The checkpoint's last write, which waits in the module's memory while the drive is its
// alone, put into the page's file system: before the drive is stored or read from outside.
// Gives what went wrong, or an empty text.
EMSCRIPTEN_KEEPALIVE const char* snirkel_flush_drive() {
  static std::string failed;
  failed.clear();
  const auto flush = [](snirkel::CheckpointStore& store) {
    if (const std::optional<snirkel::FileFault> fault = store.Flush(); fault && failed.empty()) {
      failed = "cannot write " + store.HostPath() + ": " + snirkel::FileFailureMessage(*fault);
    }
  };
  if (page && page->run) flush(page->run->session.checkpoint);
  if (watching) flush(watching->session.checkpoint);
  return failed.c_str();
}

EMSCRIPTEN_KEEPALIVE double snirkel_max_replay_bytes() {
  return static_cast<double>(snirkel::kMaxReplayBytes);
}

// The fragment for a replay the page packed (raw deflate): the desktop's spelling.
EMSCRIPTEN_KEEPALIVE const char* snirkel_link_make(const char* packed, int size) {
  handed = std::string(snirkel::kReplayLinkPrefix) +
           snirkel::Base64Url(std::string_view(packed, static_cast<std::size_t>(size)));
  return handed.c_str();
}

// The packed bytes a link holds (snirkel_handed), for the page to unpack; false, with the
// line, when the link is not one.
EMSCRIPTEN_KEEPALIVE bool snirkel_link_packed(const char* link) {
  const std::string_view text(link);
  const std::size_t at = text.rfind(snirkel::kReplayLinkPrefix);
  if (at == std::string_view::npos) {
    watchLine =
        snirkel::NotAReplayLinkLine("no " + std::string(snirkel::kReplayLinkPrefix) + " in it");
    return false;
  }
  const std::optional<std::string> packed =
      snirkel::FromBase64Url(text.substr(at + snirkel::kReplayLinkPrefix.size()));
  if (!packed || packed->empty()) {
    watchLine = snirkel::NotAReplayLinkLine(snirkel::kLinkCutOrChanged);
    return false;
  }
  handed = *packed;
  return true;
}

// The page could not unpack a link's bytes: they end early or are no deflate stream, or
// they hold more than a replay may.
EMSCRIPTEN_KEEPALIVE void snirkel_link_refused(bool tooLarge) {
  watchLine =
      snirkel::NotAReplayLinkLine(tooLarge ? snirkel::kLinkTooLarge : snirkel::kLinkCutOrChanged);
}

EMSCRIPTEN_KEEPALIVE const char* snirkel_handed() {
  return handed.data();
}
EMSCRIPTEN_KEEPALIVE int snirkel_handed_size() {
  return static_cast<int>(handed.size());
}

// The replay file `name` in `folder` played as fast as it can on a scratch drive, as the
// desktop's `--replay FILE --headless` plays it; snirkel_fast_* give what came of it.
EMSCRIPTEN_KEEPALIVE void snirkel_play_fast(const char* folder, const char* name) {
  fast = {};
  std::string error;
  const std::optional<snirkel::Replay> replay = LoadFrom(folder, name, error);
  const auto fail = [](const std::string& line) { fast.errors += "snirkel: " + line + "\n"; };
  if (!replay) {
    fail(error);
    fast.exitCode = snirkel::kBadReplayExit;
    return;
  }
  std::unique_ptr<ScratchDrive> drive = MakeScratchDrive(error);
  if (!drive) {
    fail(error);
    fast.exitCode = 1;
    return;
  }
  snirkel::HeadlessPlayback playback(drive->checkpointPath);
  const snirkel::PlaybackReport report =
      snirkel::ReportPlayback(playback, playback.Play(*replay), name, drive->root);
  for (const std::string& line : report.errors) fail(line);
  if (!report.line.empty()) fast.line = report.line + "\n";
  fast.exitCode = report.exitCode;
  fast.wroteCheckpoint =
      !snirkel::ReadSmallFile(drive->checkpointPath, snirkel::kMaxReplayBytes, fast.checkpoint);
  const std::uint8_t* pixels = playback.session.console.screen.Pixels();
  fast.rgb.reserve(std::size_t{snirkel::Screen::kWidth} * snirkel::Screen::kHeight * 3);
  for (int i = 0; i < snirkel::Screen::kWidth * snirkel::Screen::kHeight; ++i) {
    const snirkel::Rgb& colour = snirkel::kVgaPalette[pixels[i] & 15];
    fast.rgb.insert(fast.rgb.end(), {colour.r, colour.g, colour.b});
  }
}

EMSCRIPTEN_KEEPALIVE const char* snirkel_fast_line() {
  return fast.line.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* snirkel_fast_errors() {
  return fast.errors.c_str();
}
EMSCRIPTEN_KEEPALIVE int snirkel_fast_exit_code() {
  return fast.exitCode;
}
// The checkpoint's bytes, or a null pointer when the run wrote none.
EMSCRIPTEN_KEEPALIVE const char* snirkel_fast_checkpoint() {
  return fast.wroteCheckpoint ? fast.checkpoint.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int snirkel_fast_checkpoint_size() {
  return static_cast<int>(fast.checkpoint.size());
}
// The last screen, 640x480 RGB rows.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* snirkel_fast_picture() {
  return fast.rgb.data();
}

}  // extern "C"

int main() {
  std::string error;
  const std::optional<std::string> checkpointPath =
      snirkel::MapDosPath(snirkel::kCheckpointDosPath, kDriveRoot);
  if (!checkpointPath) {
    PageFail("cannot map the checkpoint file onto drive C:");
    return 1;
  }
  if (!snirkel::PrepareDrive(kDriveRoot, error)) {
    PageFail(error.c_str());
    return 1;
  }
  page.emplace();
  page->checkpointPath = *checkpointPath;
  return 0;
}
