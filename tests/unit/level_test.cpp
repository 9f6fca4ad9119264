/*
 * Drives whole games through GameFixture and reads the result back from screen pixels and game
 * state, from the drawing of a level to the win after level 8. The playfield is a grid of 11-pixel
 * cells addressed by their top left pixel, and a cell's colour tells what is on it: 0 free, 2 the
 * head, 4 a wall, 14 food. Tests queue key presses first and then call RunTo, which stops with the
 * named routine next to run.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/level_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/scenario.h"

namespace snirkel::testing {
namespace {

// Counts walls by sampling the top left pixel of each cell, over 56 columns (11 to 616) and 41
// rows (11 to 451). It has to run before the first move: the marker left by a move to the right is
// also colour 4 and would count as a wall.
int WallCells(const Screen& s) {
  int n = 0;
  for (int y = 11; y <= 451; y += 11) {
    for (int x = 11; x <= 616; x += 11) n += s.ReadPixel(x, y) == 4;
  }
  return n;
}

TEST(Level, WallCountsAndFreeCellsRightAfterDrawLevel) {
  struct Case {
    std::int32_t level;
    int walls;
    // Cells that must be black, such as gaps in a wall or places next to one, which the wall count
    // alone would not pin down.
    std::vector<std::pair<int, int>> free;
  };
  // The start cell and its four neighbours, 11 pixels away. The neighbours must be free on every
  // level, because the first arrow may send the head to any of them.
  const std::vector<std::pair<int, int>> start = {{22, 22}, {33, 22}, {11, 22}, {22, 11}, {22, 33}};
  const Case cases[] = {
      {1, 0, {}},
      {2, 58, {{11, 11}, {605, 33}, {616, 33}, {33, 440}, {33, 451}, {44, 33}, {55, 33}}},
      {3, 54, {{11, 231}, {616, 231}}},
      {4, 1, {}},
      {5, 21, {{297, 22}, {297, 440}}},
      {6, 48, {{616, 231}, {286, 231}, {308, 231}, {297, 220}, {297, 242}}},
      {7, 53, {{11, 11}, {616, 286}, {44, 33}, {33, 44}}},
      {8, 234, {{44, 33}, {55, 33}, {605, 429}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    GameFixture f;
    f.SetUpPlayfield(c.level);
    EXPECT_EQ(f.game.routine(), Routine::AwaitFirstKey);
    EXPECT_EQ(WallCells(f.screen()), c.walls);
    EXPECT_EQ(f.screen().ReadPixel(22, 22), 2) << "head on the start cell";
    for (auto [x, y] : start) {
      // The start cell itself is left out, as it holds the head in colour 2.
      if (x != 22 || y != 22) {
        EXPECT_EQ(f.screen().ReadPixel(x, y), 0) << x << "," << y;
      }
    }
    for (auto [x, y] : c.free) EXPECT_EQ(f.screen().ReadPixel(x, y), 0) << x << "," << y;
    // The border and the margin around the black interior.
    EXPECT_EQ(f.screen().ReadPixel(10, 100), 4);
    EXPECT_EQ(f.screen().ReadPixel(628, 100), 4);
    EXPECT_EQ(f.screen().ReadPixel(635, 475), 4);
    // The bottom row of cells starts at 451 and is 11 pixels high, so 461 is its last line and
    // still black.
    EXPECT_EQ(f.screen().ReadPixel(627, 461), 0);
    // Drawing level 3 leaves the cursor at 616; the other levels leave it at 0.
    EXPECT_EQ(f.g().wallCursor, c.level == 3 ? 616 : 0);
  }
}

TEST(Level, LayoutsStayInsideThePlayfield) {
  for (std::int32_t level = 1; level <= 8; ++level) {
    // A set, so cells shared by two runs are checked once.
    std::set<std::pair<int, int>> cells;
    for (const WallRun& run : WallRuns(level)) {
      // A run is a start cell and a step: x 11, dx 11 and count 3 cover the columns 11, 22 and 33.
      for (int k = 0; k < run.count; ++k) cells.emplace(run.x + k * run.dx, run.y + k * run.dy);
    }
    for (auto [x, y] : cells) {
      // The right limit is 605, one column short of the last one WallCells samples.
      EXPECT_TRUE(x % 11 == 0 && y % 11 == 0 && x >= 11 && x <= 605 && y >= 11 && y <= 451)
          << "level " << level << " cell " << x << "," << y;
    }
  }
  // Numbers outside 1 to 8 give no runs. Level 9 does come up in play, after level 8 is finished.
  EXPECT_TRUE(WallRuns(0).empty());
  EXPECT_TRUE(WallRuns(9).empty());
}

TEST(Level, LevelScreenThenBlocksThenPlayfield) {
  GameFixture f;
  // Both keys wait in the queue before anything runs: Enter leaves the title and 5 answers the
  // speed menu.
  f.game.Press(keys::kEnter);
  f.game.Press(keys::Char('5'));
  ASSERT_TRUE(f.RunTo(Routine::WaitLevelEnter));
  EXPECT_EQ(Differences(Golden("level-1"), f.screen()), "");
  // Arrows do not end the level screen's wait.
  f.game.Press(keys::kRight);
  f.game.Press(keys::kDown);
  EXPECT_FALSE(f.RunTo(Routine::PlaceFood, 100));
  f.game.Press(keys::kEnter);
  ASSERT_TRUE(f.RunTo(Routine::PlaceFood, 10));
  EXPECT_EQ(f.screen().ReadPixel(0, 0), 14);  // the capture square is left yellow
  EXPECT_EQ(f.screen().ReadPixel(10, 10), 14);
  EXPECT_EQ(f.screen().ReadPixel(11, 11), 0);
  const GameState& g = f.g();
  // PlaceFood has not run yet, so the food still shares cell 22, 22 with head and tail.
  for (std::int32_t v : {g.headX, g.headY, g.tailX, g.tailY, g.foodX, g.foodY}) EXPECT_EQ(v, 22);
  EXPECT_EQ(g.growPending, 0);
  ASSERT_TRUE(f.RunTo(Routine::AwaitFirstKey, 10));
  EXPECT_EQ(f.screen().ReadPixel(0, 0), 4) << "the playfield replaces the capture square";
  EXPECT_GE(g.foodX, 11);
  EXPECT_LE(g.foodX, 330);
  // Keys that are not arrows do not start the game.
  f.game.Press(keys::kEnter);
  f.game.Press(keys::kEscape);
  f.game.Press(keys::Char('w'));
  EXPECT_FALSE(f.RunTo(Routine::MainLoop, 100));
  EXPECT_EQ(f.g().heading, "");
}

// The first arrow moves the head one cell while the tail stays on the start cell, so the snake
// then covers two cells.
TEST(Level, FirstMoveForEachArrow) {
  struct Case {
    KeyText key;
    const char* heading;
    // Colour left on the cell the head moves off; it differs for each direction.
    int marker;
    int headX, headY;
  };
  const Case cases[] = {
      {keys::kRight, "Right", 4, 33, 22},
      {keys::kLeft, "Left", 9, 11, 22},
      {keys::kUp, "Up", 5, 22, 11},
      {keys::kDown, "Down", 7, 22, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    GameFixture f;
    f.SetUpPlayfield(2);
    // The food is drawn along with the first move, so it is put well away from the cells checked
    // below before the key is pressed.
    f.g().foodX = 132;
    f.g().foodY = 220;
    f.game.Press(c.key);
    ASSERT_TRUE(f.RunTo(Routine::MainLoop, 10));
    const GameState& g = f.g();
    EXPECT_EQ(g.heading, c.heading);
    EXPECT_EQ(g.tailHeading, c.heading);
    EXPECT_EQ(g.lastKey, c.key);
    EXPECT_EQ(g.headX, c.headX);
    EXPECT_EQ(g.headY, c.headY);
    EXPECT_EQ(g.tailX, 22);
    EXPECT_EQ(g.tailY, 22);
    EXPECT_EQ(f.screen().ReadPixel(22, 22), c.marker);
    EXPECT_EQ(f.screen().ReadPixel(c.headX, c.headY), 2);
    EXPECT_EQ(f.screen().ReadPixel(132, 220), 14);
    EXPECT_EQ(g.idleCount, 0);
    EXPECT_EQ(f.CheckpointBytes(), "") << "the first move writes no checkpoint";
  }
}

TEST(Level, FoodIsDrawnLastOverWallsMarkersAndHead) {
  struct Case {
    int foodX, foodY;
    int level;
  };
  // A wall block of level 2, the start cell (the tail) and the head's first cell.
  for (const Case c : {Case{33, 33, 2}, {22, 22, 1}, {33, 22, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.foodX << "," << c.foodY);
    GameFixture f;
    f.SetUpPlayfield(c.level);
    f.g().foodX = c.foodX;
    f.g().foodY = c.foodY;
    f.game.Press(keys::kRight);
    ASSERT_TRUE(f.RunTo(Routine::MainLoop, 10));
    EXPECT_EQ(f.screen().ReadPixel(c.foodX, c.foodY), 14);
    // The opposite corner of the 11-pixel block, to show that the food covers the whole cell.
    EXPECT_EQ(f.screen().ReadPixel(c.foodX + 10, c.foodY + 10), 14);
  }
}

TEST(Level, AfterLevelEightTheLevelScreenShowsNineThenTheWin) {
  GameFixture f;
  f.SetUpPlayfield(8);
  // One food left, so the next one eaten ends the level.
  f.g().foodLeft = 1;
  // With no delay each pass of the main loop is a step, which lets the head go from 33 over 44 to
  // the food at 55 within the ten allowed below.
  f.g().speedDelay = 0;
  f.g().foodX = 55;
  f.g().foodY = 22;
  f.game.Press(keys::kRight);
  ASSERT_TRUE(f.RunTo(Routine::MainLoop, 10));  // head on (33, 22), food two cells on
  ASSERT_TRUE(f.RunTo(Routine::WaitLevelEnter, 10));
  EXPECT_EQ(f.g().level, 9);
  EXPECT_TRUE(f.game.host.tones.empty()) << "the twentieth food gives no tone";
  EXPECT_EQ(Differences(Golden("level-9"), f.screen()), "");
  f.game.Press(keys::kEnter);
  ASSERT_TRUE(f.RunTo(Routine::WaitWinEnter, 10));
  EXPECT_EQ(f.screen().ReadPixel(0, 0), 0);
  f.game.Press(keys::kEnter);
  EXPECT_EQ(f.game.session.Run(), 0);
}

}  // namespace
}  // namespace snirkel::testing
