// A whole game at the top speed, played by the autopilot from the screen alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "machine/music.h"
#include "tests/players/autopilot/autopilot.h"
#include "tests/support/golden.h"
#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

// A quarter past seven in the morning: any fixed time will do.
constexpr double kStartSeconds = 7 * 3600 + 15 * 60;
// A won game takes about 10^8 passes.
constexpr std::uint64_t kPassBudget = 1'000'000'000;
constexpr int kTonesPerLevel = 19;

// The same game as played before idle passes were handed over in one go, one pass at a
// time: nothing of it may change.
constexpr std::uint64_t kGoldenPasses = 85'944'325;
constexpr std::uint64_t kGoldenSteps = 4297;
constexpr const char* kGoldenCheckpoint =
    "31,27,297,220,110,253,\"Left\",\"Down\",220,286,0\r\n1,0,1,8,20000\r\n";
constexpr std::uint64_t kGoldenFirstTone = 520'030;
constexpr std::uint64_t kGoldenLastTone = 85'604'305;
// FNV-1a over every tone's start and stop pass (0 for none), in order.
constexpr std::uint64_t kGoldenToneDigest = 11'897'957'289'099'645'160ULL;

std::uint64_t ToneDigest(const std::vector<ToneRecord>& tones) {
  std::uint64_t digest = 1469598103934665603ULL;
  for (const ToneRecord& tone : tones) {
    for (std::uint64_t pass : {tone.startPass, tone.stopPass.value_or(0)}) {
      digest ^= pass;
      digest *= 1099511628211ULL;
    }
  }
  return digest;
}

struct PlayedGame {
  AutopilotOutcome outcome;
  // What differs from the expected level screens and win screen, one entry each.
  std::vector<std::string> levelScreenFaults;
  std::vector<std::size_t> tonesAtLevelScreen;
  std::string winScreenFault = "no win screen";
  std::vector<ToneRecord> tones;
  std::string checkpoint;
  bool clearedAtEnd = false;
};

PlayedGame PlayWholeGame() {
  GameFixture f(kStartSeconds);
  Autopilot pilot(f.game, '5');
  PlayedGame played;
  pilot.onScreen = [&](const autopilot::Sight& sight, const Screen& screen) {
    if (sight.view == autopilot::View::LevelScreen) {
      // Each screen must be the next level's, whatever the autopilot read on it.
      const int level = static_cast<int>(played.levelScreenFaults.size()) + 1;
      played.levelScreenFaults.push_back(
          Differences(Golden("level-" + std::to_string(level)), screen));
      played.tonesAtLevelScreen.push_back(f.game.host.tones.size());
    } else if (sight.view == autopilot::View::Win) {
      played.winScreenFault = Differences(Golden("win"), screen);
    }
  };
  played.outcome = pilot.Play(kPassBudget);
  played.tones = f.game.host.tones;
  played.checkpoint = f.CheckpointBytes();
  const std::uint8_t* pixels = f.screen().Pixels();
  played.clearedAtEnd = std::all_of(pixels, pixels + Screen::kWidth * Screen::kHeight,
                                    [](std::uint8_t p) { return p == 0; });
  return played;
}

TEST(WholeGame, AutopilotWinsAllEightLevelsAtTopSpeedTheSameWayEveryTime) {
  const PlayedGame first = PlayWholeGame();
  const AutopilotOutcome& outcome = first.outcome;
  ASSERT_TRUE(outcome.won) << outcome.failure;
  EXPECT_EQ(outcome.foodsEaten, 8 * 20);
  EXPECT_EQ(outcome.levelsSeen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(first.levelScreenFaults.size(), 9u);
  for (std::size_t i = 0; i < first.levelScreenFaults.size(); ++i) {
    EXPECT_EQ(first.levelScreenFaults[i], "") << "level screen " << i + 1;
    // The twentieth food of a level leads straight on, without a tone.
    EXPECT_EQ(first.tonesAtLevelScreen[i], kTonesPerLevel * i) << "level screen " << i + 1;
  }
  EXPECT_EQ(first.winScreenFault, "");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(first.clearedAtEnd) << "Enter on the win screen clears it";

  ASSERT_EQ(first.tones.size(), 8u * kTonesPerLevel);
  const Tune foodTone = MusicPlayer().Play("o1L20C");
  for (const ToneRecord& tone : first.tones) ASSERT_EQ(tone.tune, foodTone);
  EXPECT_NEAR(foodTone.front().frequency, 130.81, 0.01);

  // The last checkpoint is the step onto the last food: level 8, one food left, speed 5.
  EXPECT_TRUE(first.checkpoint.ends_with(",0,1,8,20000\r\n")) << first.checkpoint;

  EXPECT_EQ(outcome.passes, kGoldenPasses);
  EXPECT_EQ(outcome.steps, kGoldenSteps);
  EXPECT_EQ(first.checkpoint, kGoldenCheckpoint);
  EXPECT_EQ(first.tones.front().startPass, kGoldenFirstTone);
  EXPECT_EQ(first.tones.back().startPass, kGoldenLastTone);
  EXPECT_EQ(ToneDigest(first.tones), kGoldenToneDigest);

  const PlayedGame second = PlayWholeGame();
  EXPECT_EQ(second.outcome.passes, outcome.passes);
  EXPECT_EQ(second.outcome.steps, outcome.steps);
  EXPECT_EQ(second.checkpoint, first.checkpoint);
  ASSERT_EQ(second.tones.size(), first.tones.size());
  for (std::size_t i = 0; i < first.tones.size(); ++i) {
    EXPECT_EQ(second.tones[i].startPass, first.tones[i].startPass) << "tone " << i;
  }
}

}  // namespace
}  // namespace snirkel::testing
