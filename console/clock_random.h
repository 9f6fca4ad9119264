#pragma once

#include <cstdint>

namespace snirkel {

// The PC's time of day as SecondsSinceMidnight reads it: moved by the timer tick
// (about 18.2 a second) and cut to hundredths.
float ClockReading(double secondsSinceMidnight);

// The 24-bit random source, seeded from the clock.
class RandomSource {
 public:
  static constexpr std::uint32_t kInitialState = 0x050000;

  void Reseed(double x);
  float NextRandom();
  std::uint32_t state = kInitialState;
};

}  // namespace snirkel
