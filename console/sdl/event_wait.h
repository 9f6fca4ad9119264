#pragma once

#include <SDL.h>

#include <cstdint>

namespace snirkel {

// Sleeping until input may have come. On X11 this watches the server's socket itself: SDL
// makes a dozen system calls every time it looks at the connection, which at a hundred
// waits a second was most of what the idle game cost. Elsewhere SDL does the waiting.
class EventWait {
 public:
  explicit EventWait(SDL_Window* window);

  // Sleeps up to `nanos`, less if input may have come; true when SDL must be asked for
  // events now.
  bool Wait(std::int64_t nanos);
  // A round trip to the X server (a present) may have left events inside Xlib, where the
  // socket does not show them.
  void LookSoon() { lookSoon_ = true; }

 private:
  int xSocket_ = -1;
  bool lookSoon_ = false;
  std::int64_t lastLookNanos_ = 0;
};

}  // namespace snirkel
