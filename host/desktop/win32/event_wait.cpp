#include "host/desktop/event_wait.h"

#include <algorithm>
#include <climits>

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
// SDL takes its time-out in an int of milliseconds.
constexpr std::int64_t kLongestNanos = std::int64_t{INT_MAX} * kNanosPerMilli;

}  // namespace

EventWait::EventWait(SDL_Window*) {}

bool EventWait::HeldBack() const {
  return true;
}

bool EventWait::Wait(std::optional<std::int64_t> nanos) {
  // Windows' end events push an SDL event, which ends SDL's wait: no need to look for them.
  if (!nanos) return SDL_WaitEvent(nullptr) == 1;
  const std::int64_t wait = std::clamp<std::int64_t>(*nanos, 0, kLongestNanos);
  // In whole milliseconds, rounded up: a wait that ends early only comes back for the rest.
  const int millis = static_cast<int>((wait + kNanosPerMilli - 1) / kNanosPerMilli);
  return (millis > 0 ? SDL_WaitEventTimeout(nullptr, millis) : SDL_PollEvent(nullptr)) == 1;
}

}  // namespace snirkel
