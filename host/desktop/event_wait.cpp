#include "host/desktop/event_wait.h"

#include <SDL_syswm.h>

#include <algorithm>

#include "host/desktop/signals.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(__unix__)
#define SNIRKEL_POLL_X11 1
#include <poll.h>

#include <ctime>
#endif

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
// The fallback cannot watch for signals: it looks for one at least this often.
constexpr std::int64_t kFallbackLookNanos = 500 * kNanosPerMilli;

}  // namespace

EventWait::EventWait(SDL_Window* window) {
#if SNIRKEL_POLL_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    xSocket_ = ConnectionNumber(info.info.x11.display);
    xDisplay_ = info.info.x11.display;
  }
#else
  (void)window;
#endif
}

bool EventWait::HeldBack() const {
#if SNIRKEL_POLL_X11
  if (xDisplay_ != nullptr) return QLength(static_cast<Display*>(xDisplay_)) > 0;
#endif
  return true;
}

bool EventWait::Wait(std::optional<std::int64_t> nanos) {
#if SNIRKEL_POLL_X11
  if (xSocket_ >= 0) {
    pollfd watched[2] = {{xSocket_, POLLIN, 0}, {EndSignalFd(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    timespec timeout{};
    if (nanos) {
      const std::int64_t wait = std::max<std::int64_t>(0, *nanos);
      timeout = {static_cast<std::time_t>(wait / 1'000'000'000),
                 static_cast<long>(wait % 1'000'000'000)};
    }
    // Ready, or cut short by a signal (-1): either way there is something to look at.
    return ppoll(watched, count, nanos ? &timeout : nullptr, nullptr) != 0;
  }
#endif
  const std::int64_t wait =
      std::clamp<std::int64_t>(nanos.value_or(kFallbackLookNanos), 0, kFallbackLookNanos);
  // In whole milliseconds, rounded up: a wait that ends early only comes back for the rest.
  const int millis = static_cast<int>((wait + kNanosPerMilli - 1) / kNanosPerMilli);
  return (millis > 0 ? SDL_WaitEventTimeout(nullptr, millis) : SDL_PollEvent(nullptr)) == 1;
}

}  // namespace snirkel
