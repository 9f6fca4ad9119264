/*
 * Plays the food rules and the checkpoint through a headless game, with the screen itself serving
 * as the record of which cells are free. Most tests set up a playfield, put the head one cell left
 * of a painted food, run until the eating is due, then run that single routine and look at the
 * state, screen, tones and checkpoint bytes it leaves. The last two tests cover what a checkpoint
 * resets and how a failed one stops the program.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

TEST(Food, ChancesFollowTheIndexToPixelRule) {
  // One level start a clock tick apart each time, as players start levels at all times.
  std::map<int, int> seen;
  constexpr int kDraws = 8000;
  for (int i = 0; i < kDraws; ++i) {
    HeadlessHost host(3600.0 + i * 0.0549254);
    auto console = std::make_unique<Console>(host);
    CheckpointStore unused("/nonexistent/Stack.Dat");
    Game game(*console, unused);
    console->screen.SetGraphicsMode();
    ASSERT_TRUE(game.PlaceFoodCell());
    const GameState& g = game.g;
    ASSERT_GE(g.foodCol, 1);
    ASSERT_LE(g.foodCol, 39);
    ASSERT_LE(g.foodX, 330);
    ASSERT_LE(g.foodY, 330);
    // Columns 31 to 39 fold back onto 20 to 28: 31 gives 11 * 20 = 220 and 39 gives 308. Those
    // pixels can be reached from two columns, hence their double share below.
    ASSERT_EQ(g.foodX, g.foodCol <= 30 ? 11 * g.foodCol : 11 * (g.foodCol - 11));
    ++seen[g.foodX];
    ++seen[g.foodY];
  }
  constexpr int kCoordinates = 2 * kDraws;
  // Per coordinate, in fortieths: 11 twice, 22-209 once, 220-308 twice, 319 and 330 once.
  for (int m = 1; m <= 30; ++m) {
    // The shares add up to forty: 2 for m = 1, 18 for 2 to 19, 18 for 20 to 28, and 2 for 29 and
    // 30.
    const int share = (m == 1 || (m >= 20 && m <= 28)) ? 2 : 1;
    SCOPED_TRACE(11 * m);
    // With 16000 coordinates a single share expects 400, give or take 100, and a double one 800,
    // give or take 200.
    EXPECT_NEAR(seen[11 * m], kCoordinates * share / 40.0, kCoordinates * share / 40.0 * 0.25);
  }
  // The lookups above insert a zero for a missing key, so this cannot show a gap; it shows that no
  // coordinate fell outside the thirty multiples of 11.
  EXPECT_EQ(seen.size(), 30u);
}

TEST(Food, AfterEatingOnlyABlackCellIsTaken) {
  GameFixture f;
  f.SetUpPlayfield(1);
  // Everything of the food area red but three cells.
  f.screen().FillBox(11, 11, 340, 340, 4);
  Draw(f.screen(), {22, 33, {"."}});
  Draw(f.screen(), {330, 330, {"."}});
  Draw(f.screen(), {11, 308, {"."}});
  // PlaceFoodCell chooses a position without painting it, so the same three cells stay free for
  // every draw.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(f.rules().PlaceFoodCell());
    EXPECT_EQ(f.screen().ReadPixel(f.g().foodX, f.g().foodY), 0);
  }
}

TEST(Food, AFullFoodAreaEndsTheGameInsteadOfSearchingForever) {
  GameFixture f;
  f.SetUpPlayfield(1);
  // Cells are 11 pixels wide, so the last one, at 330, ends at 340. The play at (400, 400) below
  // stays clear of this box.
  f.screen().FillBox(11, 11, 340, 340, 4);
  EXPECT_FALSE(f.rules().PlaceFoodCell());
  // Eating with nowhere to put the next food: the game is over.
  f.PlayFrom(400, 400, "Right", 0);
  Draw(f.screen(), {411, 400, {"F"}});
  ASSERT_TRUE(f.RunTo(Routine::EatFood));
  f.game.session.RunNextRoutine();
  EXPECT_EQ(f.game.routine(), Routine::ShowGameOver);
}

TEST(Food, EatingCountsPlacesPlaysAndRedraws) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.g().foodLeft = 20;
  f.PlayFrom(400, 400, "Right", 0);
  Draw(f.screen(), {411, 400, {"F"}});
  ASSERT_TRUE(f.RunTo(Routine::EatFood));
  f.game.session.RunNextRoutine();
  const GameState& g = f.g();
  EXPECT_EQ(f.game.routine(), Routine::MainLoop);
  EXPECT_EQ(g.foodLeft, 19);
  EXPECT_EQ(g.growPending, 5);
  EXPECT_EQ(f.screen().ReadPixel(411, 400), 2);
  EXPECT_EQ(f.screen().ReadPixel(g.foodX, g.foodY), 14);
  ASSERT_EQ(f.game.host.tones.size(), 1u);
  EXPECT_NEAR(f.game.host.tones[0].tune[0].frequency, 130.81, 0.01);
  // The food is in the checkpoint written by the eating, with the new count.
  EXPECT_NE(f.CheckpointBytes().find(",19,1,"), std::string::npos) << f.CheckpointBytes();
}

TEST(Food, TheTwentiethFoodStartsTheNextLevelWithoutToneOrCheckpoint) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.g().foodLeft = 1;
  f.g().level = 4;
  f.PlayFrom(400, 400, "Right", 0);
  Draw(f.screen(), {411, 400, {"F"}});
  ASSERT_TRUE(f.RunTo(Routine::EatFood));
  // Taken between the step onto the food and the eating, so a checkpoint written by the eating
  // would show the new level and count as a difference.
  const std::string stepCheckpoint = f.CheckpointBytes();
  f.game.session.RunNextRoutine();
  EXPECT_EQ(f.game.routine(), Routine::StartLevel);
  EXPECT_EQ(f.g().level, 5);
  EXPECT_EQ(f.g().foodLeft, 20);
  EXPECT_TRUE(f.game.host.tones.empty());
  EXPECT_EQ(f.CheckpointBytes(), stepCheckpoint);
}

TEST(Food, AResetCutsTheToneShort) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.PlayFrom(400, 400, "Right", 10000);  // a step every 50 ms of modelled time
  Draw(f.screen(), {411, 400, {"F"}});
  ASSERT_TRUE(f.RunTo(Routine::EatFood));
  ASSERT_TRUE(f.RunTo(Routine::StepRight));
  f.game.session.RunNextRoutine();  // its checkpoint resets everything, the tone too
  ASSERT_EQ(f.game.host.tones.size(), 1u);
  const ToneRecord& tone = f.game.host.tones[0];
  ASSERT_TRUE(tone.stopPass.has_value());
  // The tone starts with the eating and stops at the next step, which comes speedDelay + 1 passes
  // later.
  EXPECT_EQ(*tone.stopPass - tone.startPass, 10001u);
}

TEST(Checkpoint, ClearsWhatIsNotSavedAndLeavesTheCornerBlack) {
  GameFixture f;
  f.SetUpPlayfield(3);
  GameState& g = f.g();
  g.idleCount = 77;
  g.lastKey = keys::kUp;
  g.heading = "Up";
  g.tailHeading = "";
  g.growPending = -3;
  g.speedDelay = 20000;
  // The cursor must be nonzero beforehand, or the check that the checkpoint clears it would prove
  // nothing.
  ASSERT_EQ(g.wallCursor, 616);
  f.rules().Checkpoint();
  EXPECT_EQ(g.idleCount, 0);
  EXPECT_TRUE(g.lastKey.Empty());
  EXPECT_EQ(g.wallCursor, 0);
  // From here on the values must survive. The empty tail heading and the negative growth are kept
  // as they are, not replaced by defaults.
  EXPECT_EQ(g.heading, "Up");
  EXPECT_EQ(g.tailHeading, "");
  EXPECT_EQ(g.growPending, -3);
  EXPECT_EQ(g.level, 3);
  EXPECT_EQ(g.speedDelay, 20000);
  EXPECT_EQ(g.FoodBlock.pixels[0], 14);
  // Two opposite corners and the middle of the 11 by 11 corner cell; the pixel just right of it
  // must keep its colour.
  for (auto [x, y] : {std::pair{0, 469}, {10, 479}, {5, 474}})
    EXPECT_EQ(f.screen().ReadPixel(x, y), 0);
  EXPECT_EQ(f.screen().ReadPixel(11, 469), 4);
}

TEST(Checkpoint, MissingFolderStopsTheFirstStep) {
  TempDir dir;
  HeadlessGame game(dir.File("Windows/Stack.Dat"));
  game.Press(keys::kEnter);
  game.Press(keys::Char('1'));
  game.Press(keys::kEnter);
  game.Press(keys::kRight);
  ASSERT_TRUE(game.session.RunUntil(
      [](const Session& s) { return s.routine == Routine::ErrorPause; }, 1'000'000));
  Screen expected;
  expected.SetGraphicsMode();
  expected.SetTextColour(9);
  expected.PrintText("Path not found in module SNIRKEL  at address 0D2E:1F42");
  expected.NewLine();
  expected.PrintText("Hit any key to return to system");
  // The two printed lines, over whatever the screen showed.
  for (int y = 0; y < 48; ++y) {
    // Text rows are 16 pixels high, so this skips the second row, where the earlier picture may
    // still show.
    if (y >= 16 && y < 32) continue;
    for (int x = 0; x < (y < 16 ? 54 : 31) * 8; ++x) {
      ASSERT_EQ(game.screen().ReadPixel(x, y), expected.ReadPixel(x, y)) << x << "," << y;
    }
  }
  ASSERT_EQ(game.host.errors.size(), 1u);
  EXPECT_EQ(game.host.errors[0], "Path not found in module SNIRKEL  at address 0D2E:1F42");
  // A key typed during the pause is dropped; one after it ends the program, failing.
  game.Press(keys::Char('x'));
  // The pause lasts 20000 passes, so after 30000 the program is waiting for a key, and 'x' has not
  // ended it.
  EXPECT_TRUE(game.session.RunPasses(30000));
  EXPECT_FALSE(game.session.Ended());
  game.Press(keys::Char('y'));
  EXPECT_EQ(game.session.Run(), 1);
}

}  // namespace
}  // namespace snirkel::testing
