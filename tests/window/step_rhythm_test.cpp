/*
 * Checks when a run of changes counts as regular steps, and that a held tone goes silent and later
 * resumes. Each table row feeds its change times to a new StepRhythm and compares NextStep at one
 * asked time. The tone test renders the same tune with and without a hold and compares the counts
 * of loud samples.
 */
#include "console/sdl/step_rhythm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "console/sdl/square_wave.h"

namespace snirkel {
namespace {

TEST(StepRhythm, ThreeChangesEquallyApartMakeItAndAStepThatDrawsNothingEndsIt) {
  struct Row {
    const char* what;
    std::vector<std::uint64_t> changes;
    std::uint64_t askedAt;
    std::optional<std::uint64_t> next;
  };
  // The expected time is the last step plus the gap: 41002 - 21001 = 20001, and 41002 + 20001 =
  // 61003. Asked at 61004 with no change reported at 61003, the rhythm is over.
  const Row rows[] = {
      {"nothing yet", {}, 10, std::nullopt},
      {"two changes are no rhythm", {1000, 21001}, 21002, std::nullopt},
      {"three make one", {1000, 21001, 41002}, 41003, 61003},
      {"a key's change between steps leaves it", {1000, 21001, 41002, 50000}, 50001, 61003},
      {"a marker among the first steps does not hide it", {1000, 7000, 21001, 41002}, 41003, 61003},
      {"the next step after the one expected", {1000, 21001, 41002, 61003}, 61004, 81004},
      {"an expected step that drew nothing ends it", {1000, 21001, 41002}, 61004, std::nullopt},
      {"too short a rhythm is left to plain pacing", {100, 201, 302}, 303, std::nullopt},
      {"too long a rhythm is no steps", {0, 300'000, 600'000}, 600'001, std::nullopt},
  };
  for (const Row& row : rows) {
    StepRhythm rhythm;
    for (std::uint64_t pass : row.changes) rhythm.Changed(pass);
    EXPECT_EQ(rhythm.NextStep(row.askedAt), row.next) << row.what;
  }
}

// How many samples of a tone played in blocks sound loud, with a hold in the middle.
int LoudSamples(bool hold) {
  SquareWave wave(48000);
  Tune tune = {{131.0, 0.05}};
  wave.Play(tune);
  std::vector<std::int16_t> block(480);  // 10 ms
  int loud = 0;
  for (int i = 0; i < 40; ++i) {
    // The hold covers blocks 2 to 19, which leaves 20 blocks after it for the rest of the tune.
    if (hold) wave.Hold(i >= 2 && i < 20);
    wave.Render(block.data(), static_cast<int>(block.size()));
    for (std::int16_t s : block) loud += std::abs(s) > 1000;
    // Block 2 is left out because the fade into silence falls there.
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
