/*
 * Checks the waits a Pacer asks for as pass counts and clock readings move on.
 */
#include "console/sdl/pacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace snirkel {
namespace {

// Nanoseconds in a millisecond.
constexpr std::int64_t kMs = 1'000'000;

TEST(Pacer, KeepsPassesInStepWithRealTimeAndForgetsStalls) {
  struct Step {
    const char* what;
    std::uint64_t pass;
    std::int64_t now;
    std::int64_t wait;
  };
  // One pass is 5 microseconds, so 200 passes are a millisecond.
  const Step steps[] = {
      {"the first call starts the clock", 1000, 50 * kMs, 0},
      {"a millisecond of passes run at once waits a millisecond", 1200, 50 * kMs, kMs},
      {"real time caught up", 1400, 52 * kMs, 0},
      {"3 ms behind: no wait until caught up", 1400, 55 * kMs, 0},
      {"still 2 ms behind", 1800, 56 * kMs, 0},
      {"caught up again, 1 ms ahead", 2400, 56 * kMs, kMs},
      {"a stall of a second is not made up", 2600, 1056 * kMs, 0},
      {"the clock starts afresh after the stall", 2800, 1056 * kMs, kMs},
  };
  // One pacer serves all steps, because each wait depends on the start it remembers. Pass 2400 is
  // 1400 passes or 7 ms after the start at 50 ms, so it is due at 57; at 56 the wait is 1 ms.
  Pacer pacer;
  for (const Step& step : steps)
    EXPECT_EQ(pacer.WaitNanos(step.pass, step.now), step.wait) << step.what;
}

}  // namespace
}  // namespace snirkel
