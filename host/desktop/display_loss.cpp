#include "host/desktop/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace snirkel {
namespace {

std::function<void()>& LastWords() {
  static std::function<void()> words;
  return words;
}

// Must not touch the display again: SDL's window state that the last words read is kept
// in memory.
[[noreturn]] void EndForLostDisplay(const char* lost) {
  try {
    if (LastWords()) LastWords()();
  } catch (...) {
    // Nothing more can be saved; the line and the exit still come.
  }
  std::fprintf(stderr, "snirkel: the display went away (the connection to %s was lost)\n", lost);
  std::fflush(stderr);
  std::_Exit(1);
}

bool DriverIs(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && SDL_strcmp(driver, name) == 0;
}

// Xlib's own, taken from the library SDL has loaded: no link of our own, and nothing on
// hosts without X.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// Xlib ends the program when this returns, with a line of its own.
extern "C" int OnXGone(void*) {
  EndForLostDisplay("the X server");
}

void WatchX11() {
  static bool watching = false;
  if (watching || !DriverIs("x11")) return;
  // Kept loaded for the rest of the run, as SDL keeps it.
  void* library = SDL_LoadObject("libX11.so.6");
  if (library == nullptr) return;
  if (const auto set =
          reinterpret_cast<SetIoErrorHandler>(SDL_LoadFunction(library, "XSetIOErrorHandler"))) {
    set(&OnXGone);
    watching = true;
  }
}

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
using GetError = int (*)(wl_display* display);

// The window whose connection is asked about; SDL's window events name it from its start.
Uint32& WatchedWindow() {
  static Uint32 id = 0;
  return id;
}

// SDL turns a broken connection to the compositor into a plain quit, the same as a close
// request; only the connection itself, which SDL shares through its window information,
// still tells the two apart once SDL's pump has met the error.
bool CompositorGone() {
  SDL_Window* window = SDL_GetWindowFromID(WatchedWindow());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.display == nullptr) {
    return false;
  }
  // Kept loaded for the rest of the run, as SDL keeps it.
  static void* const library = SDL_LoadObject("libwayland-client.so.0");
  static const auto getError =
      library == nullptr
          ? nullptr
          : reinterpret_cast<GetError>(SDL_LoadFunction(library, "wl_display_get_error"));
  return getError != nullptr && getError(info.info.wl.display) != 0;
}

// Called from within SDL's pump, where SDL queues the quit.
int SDLCALL OnWaylandEvent(void*, SDL_Event* event) {
  if (event->type == SDL_WINDOWEVENT) {
    WatchedWindow() = event->window.windowID;
  } else if (event->type == SDL_QUIT && CompositorGone()) {
    EndForLostDisplay("the Wayland compositor");
  }
  return 0;
}

void WatchWayland() {
  if (!DriverIs("wayland")) return;
  // Once only, and again after SDL's events have been shut down with their watches.
  SDL_DelEventWatch(&OnWaylandEvent, nullptr);
  SDL_AddEventWatch(&OnWaylandEvent, nullptr);
}
#else
void WatchWayland() {}
#endif

}  // namespace

void OnDisplayLoss(std::function<void()> lastWords) {
  LastWords() = std::move(lastWords);
  WatchX11();
  WatchWayland();
}

}  // namespace snirkel
