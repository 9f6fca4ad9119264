#include "console/sdl/display_loss.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace snirkel {
namespace {

std::function<void()>& LastWords() {
  static std::function<void()> words;
  return words;
}

// Xlib's own, taken from the library SDL has loaded: no X11 header or link of our own,
// and nothing on hosts without X.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// Xlib ends the program when this returns, with a line of its own; it must not touch the
// display again, and SDL's window state it reads is kept in memory.
extern "C" int OnDisplayGone(void*) {
  try {
    if (LastWords()) LastWords()();
  } catch (...) {
    // Nothing more can be saved; the line and the exit still come.
  }
  std::fputs("snirkel: the display went away (the connection to the X server was lost)\n", stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

void WatchX11() {
  static bool watching = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (watching || driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
  // Kept loaded for the rest of the run, as SDL keeps it.
  void* library = SDL_LoadObject("libX11.so.6");
  if (library == nullptr) return;
  if (const auto set =
          reinterpret_cast<SetIoErrorHandler>(SDL_LoadFunction(library, "XSetIOErrorHandler"))) {
    set(&OnDisplayGone);
    watching = true;
  }
}

}  // namespace

void OnDisplayLoss(std::function<void()> lastWords) {
  LastWords() = std::move(lastWords);
  WatchX11();
}

}  // namespace snirkel
