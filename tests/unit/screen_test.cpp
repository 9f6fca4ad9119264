/*
 * Checks what a bare Screen draws, prints and marks as changed, with no game running. The tests
 * draw through its calls, then read single pixels, count one colour over the whole frame or
 * compare two frames with memcmp. Pixels run row after row without gaps, corners are inclusive,
 * and text positions are row first and counted from 1. TakeDirty hands over the areas changed
 * since the last call and forgets them, so the dirty-area test empties it before it draws.
 */
#include "machine/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "machine/service_stop.h"

namespace snirkel {
namespace {

// Each comparison adds 0 or 1, so the sum also catches stray pixels that a look at a few chosen
// points would miss.
int CountColour(const Screen& s, int colour) {
  int n = 0;
  for (int i = 0; i < Screen::kWidth * Screen::kHeight; ++i) n += s.Pixels()[i] == colour;
  return n;
}

TEST(Screen, TextColourSurvivesClearAndRepeatedModeSwitch) {
  Screen s;
  s.SetGraphicsMode();
  EXPECT_EQ(s.TextColour(), 15);
  s.SetTextColour(9);
  s.ClearScreen();
  // The first switch sets the colour to 15; one made when the mode is already on must leave the 9
  // in place.
  s.SetGraphicsMode();
  EXPECT_EQ(s.TextColour(), 9);
  // Cells are 8 by 16 pixels, so row 1, column 1 covers (0, 0) to (7, 15), the two corners read
  // below. Printing then ends the line, which puts the cursor at row 2, column 1.
  s.MoveTextCursor(1, 1);
  s.PrintText("\xDB");  // full block: every pixel of the cell in the text colour
  EXPECT_EQ(s.ReadPixel(0, 0), 9);
  EXPECT_EQ(s.ReadPixel(7, 15), 9);
  EXPECT_EQ(s.CursorRow(), 2);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(Screen, FirstModeSwitchClearsAndResets) {
  Screen s;
  // Colour, pixels and cursor are all moved off their starting values first; otherwise the checks
  // could pass without any reset.
  s.SetTextColour(3);
  s.FillBox(0, 0, 5, 5, 4);
  s.MoveTextCursor(4, 4);
  s.SetGraphicsMode();
  EXPECT_EQ(CountColour(s, 0), Screen::kWidth * Screen::kHeight);
  EXPECT_EQ(s.TextColour(), 15);
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(Screen, PrintNumberFormat) {
  struct Case {
    std::int32_t value;
    int column;
    const char* cells;  // what the row shows from the column on, '.' for blank
  };
  // The place before the digits holds the minus sign or a blank, and a blank follows them: 9 gives
  // " 9 " and -5 gives "-5 ". The smallest value is written as a subtraction because 2147483648
  // does not fit an int.
  const Case cases[] = {
      {9, 40, ".9."},
      {-5, 1, "-5."},
      {0, 1, ".0."},
      {-2147483647 - 1, 1, "-2147483648."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Screen expected;
    Screen actual;
    expected.SetGraphicsMode();
    actual.SetGraphicsMode();
    actual.MoveTextCursor(3, c.column);
    actual.PrintNumber(c.value);
    // The same cells are printed as plain text on a second screen, so the comparison covers the
    // whole frame and not just the number's row.
    expected.MoveTextCursor(3, c.column);
    std::string text = c.cells;
    for (char& ch : text) ch = ch == '.' ? ' ' : ch;
    expected.PrintText(text);
    EXPECT_EQ(0, std::memcmp(expected.Pixels(), actual.Pixels(), Screen::kWidth * Screen::kHeight));
    EXPECT_EQ(actual.CursorRow(), 4);
  }
}

TEST(Screen, ReadPixelOffScreenIsMinusOne) {
  Screen s;
  // One step past the right edge, the top, the left edge and the bottom. Only the first pair names
  // its type; the braces after it take theirs from it.
  for (auto [x, y] : {std::pair{640, 10}, {10, -1}, {-1, 0}, {0, 480}}) {
    EXPECT_EQ(s.ReadPixel(x, y), -1) << x << "," << y;
  }
  EXPECT_EQ(s.ReadPixel(639, 479), 0);
}

TEST(Screen, BoxesTakeCornersInEitherOrderAndClip) {
  Screen a;
  Screen b;
  a.FillBox(10, 10, 0, 0, 4);
  b.FillBox(0, 0, 10, 10, 4);
  // Both corners belong to the box: 0 to 10 is 11 pixels each way, and 11 * 11 = 121.
  EXPECT_EQ(CountColour(a, 4), 121);
  EXPECT_EQ(0, std::memcmp(a.Pixels(), b.Pixels(), Screen::kWidth * Screen::kHeight));

  Screen c;
  c.DrawBox(10, 10, 628, 462, 4);
  // The frame is 628 - 10 + 1 = 619 wide and 453 high. Adding its four sides counts each corner
  // twice, hence the 4 taken off.
  EXPECT_EQ(CountColour(c, 4), 2 * 619 + 2 * 453 - 4);
  EXPECT_EQ(c.ReadPixel(11, 11), 0);

  Screen d;
  d.FillBox(-5, -5, 700, 2, 1);  // only what lies on the screen is drawn
  // Columns 0 to 639 and rows 0 to 2 remain after clipping.
  EXPECT_EQ(CountColour(d, 1), 640 * 3);
}

TEST(Screen, FloodFillStopsAtBorderAndMayPaintWithTheBorderColour) {
  Screen s;
  s.DrawBox(10, 10, 628, 462, 4);
  s.FillBox(22, 22, 32, 32, 2);
  s.FloodFill(1, 1, 4, 4);
  // The fill covers everything beyond the frame, 307200 - 280407 = 26793 pixels, and the frame's
  // own 2140 already have colour 4. A leak through the border would raise the count and paint over
  // the box at (22, 22).
  const int outside = 640 * 480 - 619 * 453;
  EXPECT_EQ(CountColour(s, 4), outside + 2 * 619 + 2 * 453 - 4);
  EXPECT_EQ(s.ReadPixel(22, 22), 2);
  EXPECT_EQ(s.ReadPixel(11, 11), 0);
  s.FloodFill(640, 0, 4, 4);  // off the screen: nothing
}

TEST(Screen, CaptureAndPutBlockReplace) {
  Screen s;
  s.FillBox(0, 0, 10, 10, 14);
  BlockSprite food;
  s.CaptureBlock(10, 10, 0, 0, food);
  EXPECT_EQ(food.width, 11);
  EXPECT_EQ(food.height, 11);
  // Set at (105, 105), the 11-pixel block ends at 115, so (116, 116) must keep the colour laid
  // down here.
  s.FillBox(100, 100, 120, 120, 4);
  s.PutBlock(105, 105, food);
  EXPECT_EQ(s.ReadPixel(105, 105), 14);
  EXPECT_EQ(s.ReadPixel(115, 115), 14);
  EXPECT_EQ(s.ReadPixel(116, 116), 4);
  s.PutBlock(629, 469, food);  // touches the last column and row
  EXPECT_EQ(s.ReadPixel(639, 479), 14);
}

TEST(Screen, ArgumentsTheGameNeverPassesStop) {
  Screen s;
  BlockSprite empty;
  BlockSprite cell;
  s.CaptureBlock(0, 0, 10, 10, cell);
  // Several values lie just past a limit: colour 16 after 15, row 31 where 480 / 16 gives 30, and
  // an 11-wide block at 630, which would reach column 640.
  const std::function<void()> calls[] = {
      [&] { s.SetTextColour(16); },
      [&] { s.MoveTextCursor(31, 1); },
      [&] { s.MoveTextCursor(1, 0); },
      [&] { s.PutBlock(0, 0, empty); },
      [&] { s.PutBlock(630, 0, cell); },
      [&] { s.PutBlock(-1, 0, cell); },
      [&] { s.CaptureBlock(0, 0, 11, 11, cell); },
      [&] { s.FillBox(0, 0, 1, 1, -1); },
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    try {
      calls[i]();
      // This records a failure without leaving the loop, so the remaining calls are still tried.
      ADD_FAILURE() << "no stop";
    } catch (const ServiceStop& stop) {
      EXPECT_STREQ(stop.what(), "Illegal function call");
    }
  }
}

// Boxes drawn on a screen looked at just before, and the areas it then marks, worked out
// by hand.
TEST(Screen, DirtyAreasCoverChangesAndKeepApartWhatIsApart) {
  struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
  };
  const struct {
    const char* name;
    std::vector<Box> drawn;
    std::vector<Box> areas;
  } kCases[] = {
      {"nothing", {}, {}},
      {"one box", {{5, 6, 7, 8}}, {{5, 6, 7, 8}}},
      {"overlapping boxes make one", {{5, 6, 7, 8}, {6, 1, 20, 6}}, {{5, 1, 20, 8}}},
      {"boxes side by side make one", {{0, 0, 9, 9}, {10, 0, 19, 9}}, {{0, 0, 19, 9}}},
      {"corners that touch make one", {{0, 0, 9, 9}, {10, 10, 19, 19}}, {{0, 0, 19, 19}}},
      {"a pixel's gap keeps them apart",
       {{0, 0, 9, 9}, {11, 0, 19, 9}},
       {{0, 0, 9, 9}, {11, 0, 19, 9}}},
      {"head, tail and corner",
       {{600, 20, 610, 30}, {300, 200, 310, 210}, {0, 469, 10, 479}},
       {{600, 20, 610, 30}, {300, 200, 310, 210}, {0, 469, 10, 479}}},
      // The fifth widens the fourth by 11x11 and each of the others by far more.
      {"a fifth goes with the nearest",
       {{0, 0, 9, 9},
        {100, 0, 109, 9},
        {200, 0, 209, 9},
        {300, 300, 310, 310},
        {300, 312, 310, 321}},
       {{0, 0, 9, 9}, {100, 0, 109, 9}, {200, 0, 209, 9}, {300, 300, 310, 321}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.SetGraphicsMode();
    // Takes whatever the mode switch marked, so that only the boxes drawn next are reported.
    s.TakeDirty();
    for (const Box& b : c.drawn) s.FillBox(b.x1, b.y1, b.x2, b.y2, 2);
    std::vector<Box> areas;
    for (const DirtyRect& r : s.TakeDirty()) areas.push_back({r.x1, r.y1, r.x2, r.y2});
    // Vectors compare element by element, so the order of the areas counts as well as their
    // corners.
    EXPECT_EQ(areas, c.areas);
    EXPECT_TRUE(s.TakeDirty().Empty());
  }
}

}  // namespace
}  // namespace snirkel
