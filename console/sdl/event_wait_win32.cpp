#include "console/sdl/event_wait.h"

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;

}  // namespace

// SDL does the waiting: it wakes on window messages and on events other threads push.
EventWait::EventWait(SDL_Window*) {}

bool EventWait::Wait(std::int64_t nanos) {
  // SDL waits in whole milliseconds; the pacer makes up for the rounding later.
  const int millis = static_cast<int>((nanos + kNanosPerMilli / 2) / kNanosPerMilli);
  return millis > 0 && SDL_WaitEventTimeout(nullptr, millis) == 1;
}

}  // namespace snirkel
