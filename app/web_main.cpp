// Snirkel in a browser tab: the page calls in on every timer tick and key; the same
// game runs on the browser machine. Drive C: is the page's storage, mounted at /drive_c.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "app/session.h"
#include "app/tap_key.h"
#include "console/dos_path.h"
#include "console/drive.h"
#include "console/web/canvas_view.h"
#include "console/web/dom_keys.h"
#include "console/web/tick_pacer.h"
#include "console/web/web_platform.h"
#include "game/checkpoint_file.h"

namespace {

constexpr const char* kDriveRoot = "/drive_c";

EM_JS(void, PageFail, (const char* line), { SnirkelPage.fail(UTF8ToString(line)); });

struct Host {
  snirkel::WebPlatform platform;
  snirkel::TickPacer pacer;
  snirkel::CanvasView view;
  std::string checkpointPath;
  std::unique_ptr<snirkel::Session> session;
};

std::optional<Host> host;

}  // namespace

extern "C" {

// A fresh run of the program, as if started anew; the drive keeps its files.
EMSCRIPTEN_KEEPALIVE void snirkel_start() {
  if (!host) return;
  host->session.reset();
  host->platform.record.Clear();
  host->session = std::make_unique<snirkel::Session>(host->platform, host->checkpointPath);
  host->pacer.Restart();
  host->view.Invalidate();
  // The title at once, not a tick later: the routines up to the first keyboard poll.
  snirkel::Session& session = *host->session;
  while (session.console.Passes() == 0 && session.StepOnce()) {
  }
  host->view.Present(session.console.screen);
}

// Runs the passes owed by real time `nowMillis` and shows the screen. False once the
// program has ended.
EMSCRIPTEN_KEEPALIVE bool snirkel_tick(double nowMillis) {
  if (!host || !host->session) return false;
  snirkel::Session& session = *host->session;
  const std::uint64_t target = host->pacer.Target(session.console.Passes(), nowMillis);
  while (session.console.Passes() < target && session.StepOnce()) {
  }
  host->view.Present(session.console.screen);
  return !session.Ended();
}

// The page was hidden: the machine stood still and must not rush to catch up.
EMSCRIPTEN_KEEPALIVE void snirkel_resume() {
  if (host) host->pacer.Restart();
}

// A key press from the page. True when it gave the game a key.
EMSCRIPTEN_KEEPALIVE bool snirkel_key(const char* key, bool ctrl, bool alt, bool meta) {
  if (!host || !host->session || host->session->Ended()) return false;
  const snirkel::KeyText text = snirkel::KeyFromDomKey(key, {ctrl, alt, meta});
  host->platform.PressKey(host->session->console, text);
  return !text.Empty();
}

// A tap on the picture at screen pixel (x, y): the game's routine says what key it is.
EMSCRIPTEN_KEEPALIVE void snirkel_tap(int x, int y) {
  if (!host || !host->session || host->session->Ended()) return;
  host->platform.PressKey(host->session->console, snirkel::TapKey(host->session->routine, x, y));
}

EMSCRIPTEN_KEEPALIVE double snirkel_passes() {
  return host && host->session ? static_cast<double>(host->session->console.Passes()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* snirkel_input_record() {
  return host ? host->platform.record.Text().c_str() : "";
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
