/*
 * Finds a steady beat among the last remembered passes and then moves the expected pass on by one
 * period each time a change lands on it.
 */
#include "console/sdl/step_rhythm.h"

namespace snirkel {

void StepRhythm::Changed(std::uint64_t pass) {
  if (period_ != 0 && pass == next_) {
    next_ += period_;
    return;
  }
  if (count_ > 0 && recent_[(count_ - 1) % kRemembered] == pass) return;
  // A change off the beat (a key's) leaves a known rhythm as it is.
  if (period_ == 0) {
    const std::size_t known = count_ < kRemembered ? count_ : kRemembered;
    for (std::size_t i = 0; i < known && period_ == 0; ++i) {
      const std::uint64_t middle = recent_[i];
      const std::uint64_t period = pass - middle;
      if (period < kMinPeriod || period > kMaxPeriod || middle < period) continue;
      // With 5000 and 7000 remembered, pass 9000 gives period 2000, finds 5000, and expects 11000
      // next.
      for (std::size_t j = 0; j < known; ++j) {
        if (recent_[j] == middle - period) {
          period_ = period;
          next_ = pass + period;
          break;
        }
      }
    }
  }
  recent_[count_ % kRemembered] = pass;
  ++count_;
}

}  // namespace snirkel
