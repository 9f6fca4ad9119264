#include "tests/window/expected_screens.h"

#include <stdexcept>

namespace snirkel::testing {
namespace {

constexpr int kCellSize = 11;
constexpr int kRed = 4;
constexpr int kGreen = 2;
constexpr int kLightBlue = 9;
constexpr int kYellow = 14;
// Food only ever lies in the cells 11 to 330 on both axes.
constexpr int kFoodAreaEnd = 330;

}  // namespace

Cell Ahead(Cell from, const std::string& heading, int steps) {
  const int d = kCellSize * steps;
  if (heading == "Right") return {from.x + d, from.y};
  if (heading == "Left") return {from.x - d, from.y};
  if (heading == "Up") return {from.x, from.y - d};
  if (heading == "Down") return {from.x, from.y + d};
  throw std::invalid_argument("no heading " + heading);
}

int MarkerColour(const std::string& heading) {
  if (heading == "Right") return 4;
  if (heading == "Left") return 9;
  if (heading == "Up") return 5;
  if (heading == "Down") return 7;
  throw std::invalid_argument("no heading " + heading);
}

Screen Playfield(const std::vector<PaintedCell>& cells, std::optional<Cell> food,
                 bool checkpointed) {
  Screen screen;
  screen.SetGraphicsMode();
  screen.DrawBox(10, 10, 628, 462, kRed);
  screen.FillBox(0, 0, Screen::kWidth - 1, 9, kRed);
  screen.FillBox(0, 463, Screen::kWidth - 1, Screen::kHeight - 1, kRed);
  screen.FillBox(0, 0, 9, Screen::kHeight - 1, kRed);
  screen.FillBox(629, 0, Screen::kWidth - 1, Screen::kHeight - 1, kRed);
  if (checkpointed) screen.FillBox(0, 469, 10, 479, 0);
  const auto paint = [&](Cell c, int colour) {
    screen.FillBox(c.x, c.y, c.x + kCellSize - 1, c.y + kCellSize - 1, colour);
  };
  for (const PaintedCell& p : cells) paint(p.cell, p.colour);
  if (food) paint(*food, kYellow);
  return screen;
}

Screen StraightRun(const std::string& heading, int steps, Cell food) {
  if (steps == 0) {
    return Playfield({{kStartCell, MarkerColour(heading)}, {Ahead(kStartCell, heading), kGreen}},
                     food, false);
  }
  return Playfield({{Ahead(kStartCell, heading, steps), kGreen},
                    {Ahead(kStartCell, heading, steps + 1), kGreen}},
                   food, true);
}

Screen WithErrorStop(Screen screen, const std::string& messageLine) {
  screen.SetTextColour(kLightBlue);
  screen.MoveTextCursor(1, 1);
  screen.PrintText(messageLine);
  screen.MoveTextCursor(3, 1);
  screen.PrintText("Hit any key to return to system");
  return screen;
}

std::optional<Cell> FoodShown(const Picture& picture, Placement at) {
  const auto yellowCell = [&](int x0, int y0) {
    for (int y = y0; y < y0 + kCellSize; ++y) {
      for (int x = x0; x < x0 + kCellSize; ++x) {
        const int px = at.x + x * at.scale;
        const int py = at.y + y * at.scale;
        if (px >= picture.width || py >= picture.height ||
            picture.colours[static_cast<std::size_t>(py * picture.width + px)] != kYellow) {
          return false;
        }
      }
    }
    return true;
  };
  std::optional<Cell> found;
  for (int y = kCellSize; y <= kFoodAreaEnd; y += kCellSize) {
    for (int x = kCellSize; x <= kFoodAreaEnd; x += kCellSize) {
      if (!yellowCell(x, y)) continue;
      if (found) return std::nullopt;
      found = Cell{x, y};
    }
  }
  return found;
}

}  // namespace snirkel::testing
