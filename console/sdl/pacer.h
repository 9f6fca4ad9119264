#pragma once

#include <algorithm>
#include <cstdint>

namespace snirkel {

// Real time for pacing: a clock that never jumps.
std::int64_t SteadyNanos();

// Keeps modelled time (passes) in step with real time. After a stall (a dragged window, a
// suspended process) it starts afresh instead of rushing to catch up.
class Pacer {
 public:
  static constexpr std::int64_t kNanosPerPass = 5000;
  static constexpr std::int64_t kMaxBehindNanos = 4'000'000;
  // The game runs ahead by a step of the slowest speed at most; far more means the clock
  // jumped.
  static constexpr std::int64_t kMaxAheadNanos = 300'000'000;

  // How long to wait at real time `nowNanos` until pass `pass` is due; 0 when it is.
  std::int64_t WaitNanos(std::uint64_t pass, std::int64_t nowNanos) {
    return std::max<std::int64_t>(0, AheadNanos(pass, nowNanos));
  }
  // How far pass `pass` is ahead of real time `nowNanos`; below 0 when it is late.
  std::int64_t AheadNanos(std::uint64_t pass, std::int64_t nowNanos);
  // Starts afresh at the next call: after a pause, nothing is made up.
  void Rebase() { started_ = false; }

 private:
  bool started_ = false;
  std::uint64_t basePass_ = 0;
  std::int64_t baseNanos_ = 0;
};

}  // namespace snirkel
