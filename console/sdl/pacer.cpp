/*
 * Measures passes and real time from one common base, which moves to the present when the two
 * drift too far apart.
 */
#include "console/sdl/pacer.h"

#include <chrono>

namespace snirkel {

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t Pacer::AheadNanos(std::uint64_t pass, std::int64_t nowNanos) {
  const auto due = [&] {
    return baseNanos_ + static_cast<std::int64_t>(pass - basePass_) * kNanosPerPass;
  };
  // Moving the base makes the answer 0. Otherwise, 1000 passes and 2 ms after the base, the pass
  // is due at 5 ms and so 3 ms ahead.
  if (!started_ || pass < basePass_ || due() - nowNanos > kMaxAheadNanos ||
      nowNanos - due() > kMaxBehindNanos) {
    started_ = true;
    basePass_ = pass;
    baseNanos_ = nowNanos;
  }
  return due() - nowNanos;
}

}  // namespace snirkel
