/*
 * Derives the PC's coarse clock from a precise time of day, and runs a 24-bit linear congruential
 * generator that is seeded from the bits of a double.
 */
#include "machine/clock_random.h"

#include <cmath>
#include <cstring>

namespace snirkel {

namespace {
constexpr std::int64_t kHundredthsPerDay = 24LL * 60 * 60 * 100;
}  // namespace

std::int64_t ClockTick(double secondsSinceMidnight) {
  return static_cast<std::int64_t>(std::floor(secondsSinceMidnight * kTicksPerSecond));
}

float ClockReading(double secondsSinceMidnight) {
  const auto ticks = static_cast<double>(ClockTick(secondsSinceMidnight));
  // The division may land a hair under a whole hundredth; the small addend keeps floor from losing
  // it. One second falls in tick 18, which began at 0.9887, and so reads 0.98.
  auto hundredths = static_cast<std::int64_t>(std::floor(ticks / kTicksPerSecond * 100.0 + 1e-9));
  hundredths %= kHundredthsPerDay;
  if (hundredths < 0) hundredths += kHundredthsPerDay;
  return static_cast<float>(hundredths) / 100.0f;
}

void RandomSource::Reseed(double x) {
  // Bytes 4-5 and 6-7 of the little-endian double are its bits 32-47 and 48-63.
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const auto word = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
  // The low byte of the old state survives, so the same x can start different sequences. From the
  // initial state, 1.0 gives 0x3FF000.
  state = (word << 8) | (state & 0xFF);
}

float RandomSource::NextRandom() {
  state = static_cast<std::uint32_t>((std::uint64_t{state} * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
  // A float holds 24 bits exactly, so the result never rounds up to 1.
  return static_cast<float>(state) / 16777216.0f;
}

}  // namespace snirkel
