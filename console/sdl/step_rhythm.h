#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace snirkel {

// Learns the pass of the game's next step from the passes at which the screen changed. In
// play a step comes every speedDelay + 1 passes and always draws; other changes (a turn
// marker, a new screen) come when keys do. Three changes an equal number of passes apart
// make the rhythm; the first expected step that draws nothing ends it.
class StepRhythm {
 public:
  // Shorter rhythms are left to plain pacing: at such speeds a step of a millisecond early
  // or late is not seen.
  static constexpr std::uint64_t kMinPeriod = 1000;
  static constexpr std::uint64_t kMaxPeriod = 200'000;

  // The drawing of pass `pass` changed the screen. Passes come in rising order.
  void Changed(std::uint64_t pass);
  // The pass of the next step, not before `pass`, while a rhythm holds.
  std::optional<std::uint64_t> NextStep(std::uint64_t pass) {
    if (period_ == 0) return std::nullopt;
    if (pass > next_) {
      period_ = 0;  // the expected step drew nothing: play has left this rhythm
      return std::nullopt;
    }
    return next_;
  }

 private:
  static constexpr std::size_t kRemembered = 8;

  std::array<std::uint64_t, kRemembered> recent_{};
  std::size_t count_ = 0;
  std::uint64_t period_ = 0;
  std::uint64_t next_ = 0;
};

}  // namespace snirkel
