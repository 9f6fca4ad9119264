/*
 * Runs the main loop pass by pass on level 1 to pin down when a key turns the snake and when the
 * snake moves. A pass takes one waiting key, applies a permitted turn and raises idleCount; once
 * that count exceeds speedDelay, a step routine is next and moves the head 11 pixels.
 * turnedThisStep holds back further turns until the step is done. The tests set these fields
 * directly to reach a chosen moment.
 */
#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

// One pass with one key, from a head on (66, 66) that will not step in this pass.
TEST(Steering, OnePassOneKey) {
  struct Case {
    const char* heading;
    int turned;
    KeyText key;
    const char* headingAfter;
    int headColour;  // what the head cell shows after the pass
  };
  // A turn paints the head cell in a colour of its own for the new heading: 5 up, 7 down, 9 left,
  // 4 right. A dropped key leaves it at 2.
  const Case cases[] = {
      {"Right", 0, keys::kUp, "Up", 5},
      {"Right", 0, keys::kDown, "Down", 7},
      {"Right", 0, keys::kRight, "Right", 2},  // already that way: dropped
      {"Right", 0, keys::kLeft, "Right", 2},   // a reversal: dropped
      {"Left", 0, keys::kRight, "Left", 2},
      {"Up", 0, keys::kDown, "Up", 2},
      {"Down", 0, keys::kUp, "Down", 2},
      {"Up", 0, keys::kLeft, "Left", 9},
      {"Down", 0, keys::kRight, "Right", 4},
      {"Right", 1, keys::kUp, "Right", 2},  // latched: one turn per step
      {"Right", 0, keys::kEnter, "Right", 2},
      {"Right", 0, keys::Char('K'), "Right", 2},
      {"Right", 0, KeyText::Ordinary(72), "Right", 2},  // 'H' is not the Up arrow
      {"Right", 0, keys::kHome, "Right", 2},
      {"Right", 0, KeyText{}, "Right", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.heading << " turned " << c.turned << " key "
                                      << int(c.key.bytes[0]) << "," << int(c.key.bytes[1]));
    GameFixture f;
    f.SetUpPlayfield(1);
    f.PlayFrom(66, 66, c.heading, 1000);
    f.g().turnedThisStep = c.turned;
    // Far below the delay of 1000, so the pass only counts up to 11 and no step hides the effect
    // of the key.
    f.g().idleCount = 10;
    if (!c.key.Empty()) f.game.Press(c.key);
    f.game.session.RunNextRoutine();
    const GameState& g = f.g();
    EXPECT_EQ(f.game.routine(), Routine::MainLoop);
    EXPECT_EQ(g.heading, c.headingAfter);
    // The flag ends at 1 if it was already set or if this pass turned the head, and stays 0 for a
    // key that was dropped.
    EXPECT_EQ(g.turnedThisStep, c.turned || g.heading != c.heading ? 1 : 0);
    EXPECT_EQ(f.screen().ReadPixel(66, 66), c.headColour);
    EXPECT_EQ(std::tie(g.headX, g.headY), std::make_tuple(66, 66)) << "steering moves nothing";
    EXPECT_EQ(g.idleCount, 11);
    EXPECT_EQ(g.lastKey, c.key);
    EXPECT_EQ(f.game.console().keys.Count(), 0) << "the key is taken either way";
  }
}

TEST(Steering, UpThenLeftBeforeTheStepTakesOnlyUp) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.PlayFrom(66, 66, "Right", 5000);
  f.game.Press(keys::kUp);
  // Taken in the second pass, while the turn from Up still blocks others, so it is used up and
  // lost rather than kept for after the step.
  f.game.Press(keys::kLeft);
  ASSERT_TRUE(f.RunTo(Routine::StepUp));
  EXPECT_EQ(f.game.console().Passes(), 5001u) << "a step in every (speedDelay + 1)-th pass";
  f.game.session.RunNextRoutine();  // the step
  f.game.session.RunNextRoutine();  // the tail
  // One step up is 11 pixels: 66 - 11 = 55.
  EXPECT_EQ(f.g().headY, 55);
  EXPECT_EQ(f.screen().ReadPixel(66, 66), 5);
  // After the step a Left is taken.
  f.game.Press(keys::kLeft);
  f.game.session.RunNextRoutine();
  EXPECT_EQ(f.g().heading, "Left");
  EXPECT_EQ(f.screen().ReadPixel(66, 55), 9);
}

TEST(Steering, TurnInTheSteppingPassMovesTheNewWay) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.PlayFrom(66, 66, "Right", 100);
  // The pass raises this to 101, past the delay of 100. The key must be handled before the step
  // routine is chosen, or the head would go right.
  f.g().idleCount = 100;  // this pass steps
  f.game.Press(keys::kDown);
  f.game.session.RunNextRoutine();
  EXPECT_EQ(f.game.routine(), Routine::StepDown);
  f.game.session.RunNextRoutine();
  EXPECT_EQ(std::tie(f.g().headX, f.g().headY), std::make_tuple(66, 77));
  EXPECT_EQ(f.screen().ReadPixel(66, 66), 7) << "the marker stays on the cell the head left";
}

TEST(Steering, PassesPerStepFollowTheSpeed) {
  for (std::int32_t delay : {0, 100, 5000, 20000}) {
    SCOPED_TRACE(delay);
    GameFixture f;
    f.SetUpPlayfield(1);
    f.PlayFrom(66, 66, "Down", delay);
    std::vector<std::uint64_t> stepPasses;
    while (stepPasses.size() < 3) {
      f.game.session.RunNextRoutine();
      // Noted when the step is due but not yet run. The step and the tail add no passes of their
      // own, so the gaps between entries are exactly delay + 1.
      if (f.game.routine() == Routine::StepDown) stepPasses.push_back(f.game.console().Passes());
    }
    EXPECT_EQ(stepPasses[0], static_cast<std::uint64_t>(delay) + 1);
    EXPECT_EQ(stepPasses[2] - stepPasses[1], static_cast<std::uint64_t>(delay) + 1);
  }
}

// With no delay each pass leads to a step, which frees the next turn. Both keys therefore count,
// unlike in the slower game above where Left is lost: Up marks (66, 66) and Left marks (66, 55).
TEST(Steering, KeysTypedAheadAtSpeedZeroGiveOneTurnPerStep) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.PlayFrom(66, 66, "Right", 0);
  f.game.Press(keys::kUp);
  f.game.Press(keys::kLeft);
  ASSERT_TRUE(f.RunTo(Routine::StepUp));
  ASSERT_TRUE(f.RunTo(Routine::StepLeft));
  EXPECT_EQ(f.screen().ReadPixel(66, 66), 5);
  EXPECT_EQ(f.screen().ReadPixel(66, 55), 9);
}

}  // namespace
}  // namespace snirkel::testing
