#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace snirkel {

// Sleeping until input or an end signal may have come, or a time-out. On X11 (POSIX) this
// polls the server's socket and the end signals' pipe itself: SDL makes a dozen system calls
// every time it looks at the connection, and it would not wake for a signal. Elsewhere SDL
// does the waiting: on Windows (win32/event_wait.cpp) the end events wake it with an event
// of their own, and the portable fallback looks now and then for a signal.
class EventWait {
 public:
  explicit EventWait(SDL_Window* window);

  // Sleeps up to `nanos` (no time-out when empty), less if input or an end signal may have
  // come; true when SDL must be asked for events now.
  bool Wait(std::optional<std::int64_t> nanos);
  // A round trip to the X server (a present) may have left events inside Xlib, where the
  // socket does not show them: whether any wait there, asked without a system call.
  bool HeldBack() const;

 private:
  int xSocket_ = -1;
  void* xDisplay_ = nullptr;
};

}  // namespace snirkel
