#include "console/web/tick_pacer.h"

#include <algorithm>
#include <cmath>

namespace snirkel {

double TickPacer::TickMillis() const {
  if (intervalCount_ == 0) return kAssumedTickMillis;
  std::array<double, 15> sorted = intervals_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(intervalCount_);
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(intervalCount_ / 2);
  std::nth_element(sorted.begin(), middle, end);
  return *middle;
}

std::uint64_t TickPacer::Target(std::uint64_t passes, double nowMillis) {
  // A clock that went backwards would otherwise hold the machine for as long.
  if (!started_ || passes < basePass_ || nowMillis < lastMillis_) {
    started_ = true;
    basePass_ = passes;
    baseMillis_ = nowMillis;
    lastMillis_ = nowMillis;
    return passes;
  }
  if (nowMillis > lastMillis_) {
    intervals_[nextInterval_] = nowMillis - lastMillis_;
    nextInterval_ = (nextInterval_ + 1) % intervals_.size();
    intervalCount_ = std::min(intervalCount_ + 1, intervals_.size());
  }
  lastMillis_ = nowMillis;

  const double due = baseMillis_ + static_cast<double>(passes - basePass_) / kPassesPerMilli;
  const double tick = TickMillis();
  if (nowMillis - due > tick + kMaxBehindMillis) {
    basePass_ = passes;
    baseMillis_ = nowMillis - tick;
  }
  // From the base, not from the last call, so that rounding never adds up to drift.
  const auto owed =
      static_cast<std::uint64_t>(std::floor((nowMillis - baseMillis_) * kPassesPerMilli));
  return std::max(passes, basePass_ + owed);
}

}  // namespace snirkel
