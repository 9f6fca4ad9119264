// Snirkel in a browser tab: the same game on the browser machine, run by the one host loop.
// The page calls in from a timer set to the loop's next wake-up, and with every key; while
// the game waits on a key no timer runs. Drive C: is the page's storage, mounted at /drive_c.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "app/session.h"
#include "app/tap_key.h"
#include "console/dos_path.h"
#include "console/drive.h"
#include "console/pad_input.h"
#include "console/replay_recorder.h"
#include "console/standard_gamepad.h"
#include "console/web/canvas_view.h"
#include "console/web/dom_keys.h"
#include "console/web/web_platform.h"
#include "game/checkpoint_file.h"

namespace {

constexpr const char* kDriveRoot = "/drive_c";

EM_JS(void, PageFail, (const char* line), { SnirkelPage.fail(UTF8ToString(line)); });

// What snirkel_run and the others give the page: when to call again, in its own
// milliseconds (performance.now()), or one of these.
constexpr double kOnlyOnInput = -1;
constexpr double kEnded = -2;

// One run of the program: a fresh session and loop, and its replay, kept as the page's last.
struct Run {
  Run(snirkel::WebPlatform& platform, const std::string& checkpointPath, snirkel::PageClock& clock,
      snirkel::PageEvents& events, snirkel::ReplayText& replay)
      : session(platform, checkpointPath), recorder(replay), loop(session, clock, events) {
    session.console.recorder = &recorder;
  }

  snirkel::Session session;
  snirkel::ReplayRecorder recorder;
  snirkel::HostLoop loop;
  bool endRecorded = false;
};

struct Host {
  snirkel::WebPlatform platform;
  snirkel::PageClock clock;
  snirkel::PageEvents events;
  snirkel::CanvasView view;
  std::string checkpointPath;
  snirkel::ReplayText replay;
  std::unique_ptr<Run> run;
  snirkel::PadSet pads;
};

std::optional<Host> host;

// Runs what is due, shows the screen and says when to call again.
double RunDue() {
  Run& run = *host->run;
  const std::optional<std::int64_t> wake = run.loop.RunDue();
  host->view.Present(run.session.console.screen);
  if (run.loop.Ended()) {
    if (!run.endRecorded) run.recorder.End(run.session.Passes(), run.session.ExitCode());
    run.endRecorded = true;
    return kEnded;
  }
  return wake ? static_cast<double>(*wake) / 1e6 : kOnlyOnInput;
}

bool Running() {
  return host && host->run && !host->run->loop.Ended();
}

void Give(snirkel::HostEvent::Kind kind, snirkel::KeyText key = {}) {
  host->run->loop.Give({kind, key, 0, host->clock.Nanos(), std::nullopt});
}

}  // namespace

extern "C" {

// A fresh run of the program, as if started anew; the drive keeps its files. Gives when to
// call snirkel_run.
EMSCRIPTEN_KEEPALIVE double snirkel_start() {
  if (!host) return kEnded;
  host->run.reset();
  host->replay.text.clear();
  host->run = std::make_unique<Run>(host->platform, host->checkpointPath, host->clock, host->events,
                                    host->replay);
  host->view.Invalidate();
  return RunDue();
}

// Runs what real time has brought due and shows the screen; gives when to call again, in
// page milliseconds, or -1 (only after input) or -2 (the program has ended).
EMSCRIPTEN_KEEPALIVE double snirkel_run() {
  if (!host || !host->run) return kEnded;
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
  const snirkel::KeyText text = snirkel::TapKey(host->run->session.routine, x, y);
  if (!text.Empty()) Give(snirkel::HostEvent::Kind::kKey, text);
}

// A standard gamepad as the page read it (bit i of `pressed` is its button i), taken at the
// pass real time has reached; snirkel_run runs what it typed.
EMSCRIPTEN_KEEPALIVE void snirkel_pad(int index, unsigned pressed, double stickX, double stickY) {
  if (!host) return;
  const snirkel::PadKeys typed =
      host->pads.Update(index, snirkel::StandardGamepadState(pressed, stickX, stickY));
  if (!Running()) return;
  for (const snirkel::KeyText key : typed) Give(snirkel::HostEvent::Kind::kKey, key);
}

EMSCRIPTEN_KEEPALIVE void snirkel_pad_gone(int index) {
  if (host) host->pads.Remove(index);
}

EMSCRIPTEN_KEEPALIVE double snirkel_passes() {
  return host && host->run ? static_cast<double>(host->run->session.console.Passes()) : 0;
}

// The replay of the run so far (or of the last one, once it has ended), for the page to
// download.
EMSCRIPTEN_KEEPALIVE const char* snirkel_input_record() {
  return host ? host->replay.text.c_str() : "";
}

// The routine the game is in, by name: whether a run is still in play, asked of the game.
EMSCRIPTEN_KEEPALIVE const char* snirkel_routine() {
  return host && host->run ? snirkel::RoutineName(host->run->session.routine) : "";
}

// Whether a level is in play, as the game tells: the page keeps its sound running then,
// and lets it sleep on the title, the menus and the end screens.
EMSCRIPTEN_KEEPALIVE bool snirkel_in_play() {
  return Running() && snirkel::InPlay(host->run->session.routine);
}

EMSCRIPTEN_KEEPALIVE const char* snirkel_checkpoint_path() {
  return host ? host->checkpointPath.c_str() : "";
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
  host.emplace();
  host->checkpointPath = *checkpointPath;
  return 0;
}
