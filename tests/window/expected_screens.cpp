/*
 * Builds the pictures that window tests expect by painting 11-pixel cells over stored golden
 * pictures, and finds the food in a captured one. Coordinates are unscaled screen pixels; only
 * FoodShown takes a Placement, since it reads a picture of the window. StraightRun builds on
 * Playfield, and a golden picture that comes back empty gives an empty result and no exception,
 * while an unknown heading throws.
 */
#include "tests/window/expected_screens.h"

#include <stdexcept>

#include "tests/support/golden.h"

namespace snirkel::testing {
namespace {

// Both the side of a cell and the distance to the next: one step Right from (22, 22) is (33, 22).
constexpr int kCellSize = 11;
constexpr int kBlack = 0;
constexpr int kGreen = 2;
constexpr int kYellow = 14;
// Food only ever lies in the cells 11 to 330 on both axes.
constexpr int kFoodAreaEnd = 330;

// Paints a `width` x `height` rectangle with its top-left pixel at (x, y).
void Fill(Picture& picture, int x, int y, int width, int height, int colour) {
  // Nothing is clipped, so the rectangle must lie inside the picture: a pixel past the right edge
  // would land in the next row.
  for (int py = y; py < y + height; ++py) {
    for (int px = x; px < x + width; ++px) {
      picture.colours[static_cast<std::size_t>(py * picture.width + px)] = colour;
    }
  }
}

}  // namespace

// Pixel rows count downwards, so Up subtracts: two steps Down from (22, 22) give (22, 44). The
// result is not checked against the playfield's edges.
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

Picture Playfield(const std::vector<PaintedCell>& cells, std::optional<Cell> food,
                  bool checkpointed) {
  Picture picture = Golden("layout-1");
  // Fill would index into an empty vector, so an empty golden picture is handed back unpainted.
  if (picture.colours.empty()) return picture;
  const auto paint = [&](Cell c, int colour) {
    Fill(picture, c.x, c.y, kCellSize, kCellSize, colour);
  };
  // The order decides what shows: a painted cell may cover the blackened start cell, and the food
  // covers both.
  paint(kStartCell, kBlack);
  // Rows 469 to 479 are the last 11 of the 480-pixel screen.
  if (checkpointed) Fill(picture, 0, 469, kCellSize, kCellSize, kBlack);
  for (const PaintedCell& p : cells) paint(p.cell, p.colour);
  if (food) paint(*food, kYellow);
  return picture;
}

Picture StraightRun(const std::string& heading, int steps, Cell food) {
  if (steps == 0) {
    return Playfield({{kStartCell, MarkerColour(heading)}, {Ahead(kStartCell, heading), kGreen}},
                     food, false);
  }
  // Three steps Down paint (22, 55) and (22, 66) green; the marker is gone because Playfield
  // blackens the start cell.
  return Playfield({{Ahead(kStartCell, heading, steps), kGreen},
                    {Ahead(kStartCell, heading, steps + 1), kGreen}},
                   food, true);
}

Picture WithPathNotFound(Picture picture) {
  const Picture stop = Golden("path-not-found");
  if (stop.colours.empty() || picture.colours.empty()) return {};
  // The message on row 1, a blank row, the prompt on row 3; the rest is the playfield's.
  const struct { int row, columns; } lines[] = {{1, 54}, {3, 31}};
  for (const auto& line : lines) {
    // Text rows count from 1, so row 3 starts two cell heights down.
    for (int y = (line.row - 1) * Screen::kCellHeight; y < line.row * Screen::kCellHeight; ++y) {
      for (int x = 0; x < line.columns * Screen::kCellWidth; ++x) {
        picture.colours[static_cast<std::size_t>(y * picture.width + x)] = stop.At(x, y);
      }
    }
  }
  return picture;
}

std::optional<Cell> FoodShown(const Picture& picture, Placement at) {
  const auto yellowCell = [&](int x0, int y0) {
    for (int y = y0; y < y0 + kCellSize; ++y) {
      for (int x = x0; x < x0 + kCellSize; ++x) {
        // One window pixel is sampled for each screen pixel, the top-left of its scaled block: at
        // scale 2 and offset 60, x = 11 reads column 82.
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
      // A second yellow cell makes the food's place ambiguous, so neither is reported.
      if (found) return std::nullopt;
      found = Cell{x, y};
    }
  }
  return found;
}

}  // namespace snirkel::testing
