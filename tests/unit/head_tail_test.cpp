/*
 * Checks how the snake moves, one routine at a time: a pass of the main loop picks the step, the
 * step looks at the colour under the new head, and a surviving head hands over to the tail. The
 * screen is the only record of the body, so the tests paint cells with letters and compare them
 * afterwards. The tail finds its way by the turn markers the head left behind, and pending growth
 * holds it still.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

// The head on (66, 66) steps right onto a cell of each colour.
TEST(HeadStep, ColourUnderTheNewHeadDecides) {
  struct Case {
    char cell;
    Routine next;
  };
  const Case cases[] = {
      {'G', Routine::ShowGameOver}, {'R', Routine::ShowGameOver}, {'L', Routine::ShowGameOver},
      {'U', Routine::ShowGameOver}, {'D', Routine::ShowGameOver}, {'F', Routine::EatFood},
      {'.', Routine::AdvanceTail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    GameFixture f;
    f.SetUpPlayfield(1);
    f.PlayFrom(66, 66, "Right", 0);
    f.g().growPending = 2;
    Draw(f.screen(), {77, 66, {std::string(1, c.cell)}});
    f.game.session.RunNextRoutine();  // the pass
    f.game.session.RunNextRoutine();  // the step
    EXPECT_EQ(f.game.routine(), c.next);
    EXPECT_EQ(f.g().headX, 77);
    EXPECT_EQ(f.g().idleCount, 0);
    EXPECT_EQ(f.g().turnedThisStep, 0);
    // Eating adds 5 to the growth still pending, 2 + 5 = 7; the other outcomes leave it alone, as
    // the tail has not had its turn yet.
    EXPECT_EQ(f.g().growPending, c.cell == 'F' ? 7 : 2);
    const char after = c.cell == '.' ? 'G' : c.cell;  // only a move draws the head
    EXPECT_EQ(Diff(f.screen(), {66, 66, {std::string("G") + after}}), "");
  }
}

TEST(HeadStep, EdgesOfThePlayfield) {
  struct Case {
    int x, y;
    const char* heading;
    Routine next;
  };
  // Each step moves 11 pixels, so the new head lands on 0, 462 or 627. The colour found there
  // decides, which is why column 627 can still be entered.
  const Case cases[] = {
      {11, 66, "Left", Routine::ShowGameOver},   // the margin at x = 0
      {66, 11, "Up", Routine::ShowGameOver},     // the margin at y = 0
      {66, 451, "Down", Routine::ShowGameOver},  // the bottom border line at y = 462
      {616, 66, "Right", Routine::AdvanceTail},  // column 627 lies inside the border
      {627, 11, "Up", Routine::ShowGameOver},   {627, 451, "Down", Routine::ShowGameOver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.heading);
    GameFixture f;
    f.SetUpPlayfield(1);
    f.PlayFrom(c.x, c.y, c.heading, 0);
    f.game.session.RunNextRoutine();
    f.game.session.RunNextRoutine();
    EXPECT_EQ(f.game.routine(), c.next);
  }
}

TEST(HeadStep, StepRightFromColumn627EndsTheProgramWithoutCheckpoint) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.PlayFrom(616, 66, "Right", 0);
  // Pending growth keeps the tail still, so only the head changes the screen in the three routines
  // that follow: the pass, the step and the tail's turn.
  f.g().growPending = 10;
  f.game.session.RunNextRoutine();
  f.game.session.RunNextRoutine();
  f.game.session.RunNextRoutine();
  ASSERT_EQ(f.g().headX, 627);
  // The cell at (627, 66) reaches to (637, 76), so this is its bottom right pixel.
  EXPECT_EQ(f.screen().ReadPixel(637, 76), 2) << "the head paints over the border line";
  // The earlier step has written a checkpoint. With that file gone, finding one after the run
  // would mean the last step wrote it.
  std::filesystem::remove(f.dir.File("Stack.Dat"));
  f.game.session.Run();
  EXPECT_EQ(f.game.session.ExitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(f.dir.File("Stack.Dat")));
  EXPECT_EQ(f.screen().ReadPixel(637, 76), 2) << "no game-over screen";
}

TEST(HeadStep, HeadIntoTheTailCellDies) {
  // A snake of four cells in a square: the head at (77, 77) turns up into the tail.
  GameFixture f;
  f.SetUpPlayfield(1);
  Draw(f.screen(), {66, 66, {"RD", "UL"}});
  // The step goes from (66, 77) up to (66, 66). The head looks at that cell before the tail gets
  // its turn, so the tail cannot move out of the way in time.
  f.PlayFrom(66, 77, "Up", 0);
  f.screen().PutBlock(66, 77, f.g().UpMarker);
  f.g().tailX = 66;
  f.g().tailY = 66;
  f.g().tailHeading = "Right";
  f.game.session.RunNextRoutine();
  f.game.session.RunNextRoutine();
  EXPECT_EQ(f.game.routine(), Routine::ShowGameOver);
}

TEST(Tail, RulesInTheirOrder) {
  struct Case {
    char cell;
    const char* tailHeading;
    int tailX, tailY;
    const char* headingAfter;
    char cellAfter;
  };
  // A marker turns the tail first and the move follows the new heading: 'D' under a tail going
  // right leads to (66, 77), not (77, 66). A 'G' keeps the heading. Food, a black cell or an empty
  // heading leaves the tail and its cell as they were.
  const Case cases[] = {
      {'D', "Right", 66, 77, "Down", '.'},  {'U', "Right", 66, 55, "Up", '.'},
      {'R', "Up", 77, 66, "Right", '.'},    {'L', "Up", 55, 66, "Left", '.'},
      {'G', "Down", 66, 77, "Down", '.'},   {'G', "Up", 66, 55, "Up", '.'},
      {'G', "Right", 77, 66, "Right", '.'}, {'G', "Left", 55, 66, "Left", '.'},
      {'F', "Right", 66, 66, "Right", 'F'}, {'.', "Right", 66, 66, "Right", '.'},
      {'G', "", 66, 66, "", 'G'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cell << " " << c.tailHeading);
    GameFixture f;
    f.SetUpPlayfield(1);
    Draw(f.screen(), {66, 66, {std::string(1, c.cell)}});
    f.g().tailX = 66;
    f.g().tailY = 66;
    f.g().tailHeading = c.tailHeading;
    EXPECT_EQ(f.rules().RunRoutine(Routine::AdvanceTail), Routine::MainLoop);
    EXPECT_EQ(std::tie(f.g().tailX, f.g().tailY), std::make_tuple(c.tailX, c.tailY));
    EXPECT_EQ(f.g().tailHeading, c.headingAfter);
    EXPECT_EQ(Diff(f.screen(), {66, 66, {std::string(1, c.cellAfter)}}), "");
  }
}

TEST(Tail, GrowthSkipsTheTailWithoutLookingAtIt) {
  GameFixture f;
  f.SetUpPlayfield(1);
  // A marker that would turn and move the tail if it were read, so an unchanged cell and position
  // show that growth comes first.
  Draw(f.screen(), {66, 66, {"D"}});
  f.g().tailX = f.g().tailY = 66;
  f.g().growPending = 2;
  f.rules().RunRoutine(Routine::AdvanceTail);
  EXPECT_EQ(f.g().growPending, 1);
  EXPECT_EQ(f.g().tailY, 66);
  EXPECT_EQ(Diff(f.screen(), {66, 66, {"D"}}), "");
}

// Counts cells by their top left pixel, taking the head's and the four markers' colours as snake.
// Anything else painted in one of these colours, such as a red wall, would count too, and column
// 627 is not scanned.
int SnakeCells(const Screen& s) {
  int n = 0;
  for (int y = 11; y <= 451; y += 11) {
    for (int x = 11; x <= 616; x += 11) {
      const int c = s.ReadPixel(x, y);
      n += c == 2 || c == 4 || c == 5 || c == 7 || c == 9;
    }
  }
  return n;
}

TEST(Tail, EachFoodMakesTheSnakeSixCellsLonger) {
  GameFixture f;
  f.SetUpPlayfield(1);
  f.g().foodX = 66;
  f.g().foodY = 22;
  f.g().speedDelay = 0;
  f.game.Press(keys::kRight);
  ASSERT_TRUE(f.RunTo(Routine::MainLoop));
  ASSERT_EQ(SnakeCells(f.screen()), 2);
  ASSERT_TRUE(f.RunTo(Routine::EatFood));  // head from (33, 22) reaches the food on (66, 22)
  const int tailXBefore = f.g().tailX;
  f.game.session.RunNextRoutine();
  EXPECT_EQ(f.g().tailX, tailXBefore) << "the eating step moves no tail";
  EXPECT_EQ(f.game.host.tones.size(), 1u);
  // The eating step adds one cell because the tail stays put, and the 5 pending add one each,
  // making six. Ten steps are enough to use up the growth and show that the length then holds.
  for (int step = 0; step < 10; ++step) {
    ASSERT_TRUE(f.RunTo(Routine::StepRight));
    // First the head's step, then the tail's turn, so the count is taken when both have moved.
    f.game.session.RunNextRoutine();
    f.game.session.RunNextRoutine();
  }
  EXPECT_EQ(SnakeCells(f.screen()), 2 + 6);
  EXPECT_EQ(f.g().growPending, 0);
}

}  // namespace
}  // namespace snirkel::testing
