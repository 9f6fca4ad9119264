#include "machine/clock_random.h"

#include <gtest/gtest.h>

namespace snirkel {
namespace {

// Values worked out from the definitions: state bits 8-23 take the XOR of the double's
// 16-bit words 2 and 3; then state = state * 0xFD43FD + 0xC39EC3 mod 2^24.
TEST(Random, ReseedThenThreeDraws) {
  struct Case {
    float seed;
    std::uint32_t seeded;
    std::uint32_t draws[3];
  };
  const Case cases[] = {
      {43200.0f, 0x58E500, {0x8CEFC3, 0x839B7A, 0x173455}},
      {45296.55f, 0x5EF700, {0x42B9C3, 0x0A3D7A, 0x8B4E55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    RandomSource random;
    random.Reseed(c.seed);
    EXPECT_EQ(random.state, c.seeded);
    for (std::uint32_t expected : c.draws) {
      EXPECT_EQ(random.NextRandom(), static_cast<float>(expected) / 16777216.0f);
      EXPECT_EQ(random.state, expected);
    }
  }
}

TEST(Random, ReseedKeepsTheLowBitsSoRepeatsDiffer) {
  RandomSource random;
  random.Reseed(43200.0f);
  const float first = random.NextRandom();
  random.NextRandom();
  random.NextRandom();
  random.Reseed(43200.0f);
  EXPECT_EQ(random.state, 0x58E555u);  // bits 0-7 kept from the last draw
  EXPECT_NE(random.NextRandom(), first);
}

// Before any reseed the source starts from state 0x050000, so the first draw is
// (0x050000 * 0xFD43FD + 0xC39EC3) mod 2^24 = 0xF10000 + 0xC39EC3 mod 2^24 = 0xB49EC3.
TEST(Random, TheFirstDrawWithoutAReseed) {
  RandomSource random;
  EXPECT_EQ(random.NextRandom(), static_cast<float>(0xB49EC3) / 16777216.0f);
}

TEST(Clock, ReadingMovesWithTheTimerTickInHundredths) {
  struct Case {
    double seconds;
    float reading;
  };
  const Case cases[] = {
      {0.0, 0.0f},
      {0.054, 0.0f},         // before the first tick (54.9 ms)
      {0.055, 0.05f},        // first tick at 0.0549 s, cut to hundredths
      {43200.0, 43199.99f},  // noon falls just after a tick at 43199.9989 s
      {12.5 * 3600 + 0.3, 45000.29f},
      {86400.0 + 1.0, 0.98f},  // past midnight wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_FLOAT_EQ(ClockReading(c.seconds), c.reading);
  }
}

// A replay keeps only the tick of each reading; the time it gives back must read the same.
TEST(ClockTest, EveryTickOfTheDayComesBackFromItsReplayedTime) {
  EXPECT_EQ(ClockTick(0.0), 0);
  EXPECT_EQ(ClockTick(0.054), 0);
  EXPECT_EQ(ClockTick(0.055), 1);
  EXPECT_EQ(ClockTick(43200.0), 786520);  // 43200 x 1193180 / 65536 = 786520.02
  const std::int64_t lastTick = ClockTick(86400.0);
  EXPECT_EQ(lastTick, 1573040);
  int wrong = 0;
  for (std::int64_t tick = 0; tick <= lastTick; ++tick) {
    const double seconds = TickSeconds(tick);
    const double start = static_cast<double>(tick) / kTicksPerSecond;
    if (ClockTick(seconds) != tick || ClockReading(seconds) != ClockReading(start + 1e-9)) {
      if (++wrong < 5) ADD_FAILURE() << "tick " << tick;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace snirkel
