#pragma once

#include <cstdint>

namespace snirkel {

// The PC's timer tick, about 18.2 a second: the clock moves with it.
inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

// The tick that a time of day falls in, and a time inside tick `tick`: the one reading
// that a replay needs to give the clock back exactly.
std::int64_t ClockTick(double secondsSinceMidnight);
inline double TickSeconds(std::int64_t tick) {
  return (static_cast<double>(tick) + 0.5) / kTicksPerSecond;
}

// The PC's time of day as SecondsSinceMidnight reads it: moved by the timer tick and cut
// to hundredths.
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
