#include "console/sdl/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <ctime>

#include "console/sdl/pacer.h"

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
// SDL is asked at least this often anyway, for what it watches besides the socket: signals
// turned into a quit, input-method messages, events other threads post.
constexpr std::int64_t kLookEveryNanos = 16 * kNanosPerMilli;

}  // namespace

EventWait::EventWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    xSocket_ = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
}

bool EventWait::Wait(std::int64_t nanos) {
  if (xSocket_ < 0) {
    // SDL waits in whole milliseconds; the pacer makes up for the rounding later.
    const int millis = static_cast<int>((nanos + kNanosPerMilli / 2) / kNanosPerMilli);
    return millis > 0 && SDL_WaitEventTimeout(nullptr, millis) == 1;
  }
  bool look = lookSoon_;
  if (!look) {
    pollfd socket{xSocket_, POLLIN, 0};
    const timespec timeout{static_cast<std::time_t>(nanos / kNanosPerSecond),
                           static_cast<long>(nanos % kNanosPerSecond)};
    // Ready, or a signal came (-1): either way SDL has something to say.
    look = ppoll(&socket, 1, &timeout, nullptr) != 0;
  }
  const std::int64_t now = SteadyNanos();
  if (look || now - lastLookNanos_ >= kLookEveryNanos) {
    lookSoon_ = false;
    lastLookNanos_ = now;
    return true;
  }
  return false;
}

}  // namespace snirkel
