#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"

namespace snirkel {

// Keeps modelled time (passes) in step with real time when the page calls the machine on
// every tick of its timer. After a stall (a busy page, a hidden tab) it runs one tick's worth
// and starts afresh instead of rushing to catch up.
class TickPacer {
 public:
  // Whole, so that a tick of whole milliseconds owes whole passes.
  static constexpr double kPassesPerMilli = 200;
  // How far behind it still catches up, beyond one tick.
  static constexpr double kMaxBehindMillis = 4;

  // The pass count the machine should stand at by real time `nowMillis`, from `passes`.
  std::uint64_t Target(std::uint64_t passes, double nowMillis);
  // The next call starts afresh: after a hidden spell, or a new run.
  void Restart() { started_ = false; }
  // The usual time between two ticks: the median of the last few.
  double TickMillis() const;

 private:
  static constexpr double kAssumedTickMillis = 10;

  bool started_ = false;
  std::uint64_t basePass_ = 0;
  double baseMillis_ = 0;
  double lastMillis_ = 0;
  std::array<double, 15> intervals_{};
  std::size_t intervalCount_ = 0;
  std::size_t nextInterval_ = 0;
};

static_assert(TickPacer::kPassesPerMilli * kSecondsPerPass * 1000 > 0.999999 &&
                  TickPacer::kPassesPerMilli * kSecondsPerPass * 1000 < 1.000001,
              "one pass is kSecondsPerPass of modelled time");

}  // namespace snirkel
