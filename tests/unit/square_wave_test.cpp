#include "host/desktop/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace snirkel {
namespace {

// How many samples of a tone played in blocks sound loud, with a hold in the middle.
int LoudSamples(bool hold) {
  SquareWave wave(48000);
  Tune tune = {{131.0, 0.05}};
  wave.Play(tune);
  std::vector<std::int16_t> block(480);  // 10 ms
  int loud = 0;
  for (int i = 0; i < 40; ++i) {
    if (hold) wave.Hold(i >= 2 && i < 20);
    wave.Render(block.data(), static_cast<int>(block.size()));
    for (std::int16_t s : block) loud += std::abs(s) > 1000;
    if (hold && i >= 3 && i < 20) {
      EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](auto s) { return s == 0; }))
          << "block " << i;
    }
  }
  return loud;
}

TEST(SquareWave, AHeldToneIsSilentAndThenPlaysWhatWasLeft) {
  // The fades in and out around the hold cost a few samples of loudness, no more.
  EXPECT_NEAR(LoudSamples(true), LoudSamples(false), 200);
}

}  // namespace
}  // namespace snirkel
