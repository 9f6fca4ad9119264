/*
 * Feeds StepRhythm the passes at which the picture changed and checks which pass it predicts for
 * the next step, if it finds a rhythm at all.
 */
#include "console/sdl/step_rhythm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace snirkel {
namespace {

TEST(StepRhythm, ThreeChangesEquallyApartMakeItAndAStepThatDrawsNothingEndsIt) {
  struct Row {
    const char* what;
    std::vector<std::uint64_t> changes;
    std::uint64_t askedAt;
    std::optional<std::uint64_t> next;
  };
  // Changes at 1000, 21001 and 41002 lie 20001 apart, so the next is due at 41002 + 20001 = 61003.
  // Asked at 61004 with no change seen there, the prediction is dropped. The extra changes at 7000
  // and 50000 fit no such spacing and must not disturb it.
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

}  // namespace
}  // namespace snirkel
