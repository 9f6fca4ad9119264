/*
 * Gives the monotonic clock's count in nanoseconds; only differences between readings mean
 * anything.
 */
#include "host/steady_clock.h"

#include <chrono>

namespace snirkel {

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace snirkel
