// Snirkel in a browser tab: the same game on the browser machine, run by the one host loop.
// The page calls in from a timer set to the loop's next wake-up, and with every key; while
// the game waits on a key no timer runs. Drive C: is the page's storage, mounted at /drive_c.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "app/tap_key.h"
#include "files/dos_path.h"
#include "files/drive.h"
#include "game/checkpoint_file.h"
#include "host/pad_input.h"
#include "host/session.h"
#include "host/standard_gamepad.h"
#include "host/web/canvas_view.h"
#include "host/web/dom_keys.h"
#include "host/web/web_host.h"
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
  Run(snirkel::WebHost& host, const std::string& checkpointPath, snirkel::PageClock& clock,
      snirkel::PageEvents& events, snirkel::ReplayText& replay)
      : session(host, checkpointPath), recorder(replay), loop(session, clock, events) {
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
  page->run = std::make_unique<Run>(page->host, page->checkpointPath, page->clock, page->events,
                                    page->replay);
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
