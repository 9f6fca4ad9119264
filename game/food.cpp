#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "game/checked.h"
#include "game/game.h"

namespace snirkel {
namespace {

// Indices above 30 fold back by 11 cells, so the food stays in the top-left 30x30 cells.
std::int32_t PixelOfIndex(std::int32_t index) {
  return index <= 30 ? kCell * index : kCell * (index - 11);
}

std::int32_t Draw(Console& con) {
  // Single precision, as the original's reals were.
  return static_cast<std::int32_t>(std::floor(con.NextRandom() * 40.0f));
}

constexpr std::int32_t kFoodAreaCells = 30;

// Clock readings to try after the first miss before the search gives up on chance: under
// one reading the tries repeat after 128, so a new reading is the only way to new cells.
constexpr int kReadingsBeforeScan = 4;

}  // namespace

bool Game::PlaceFoodCell() {
  float lastReading = std::numeric_limits<float>::quiet_NaN();
  bool missed = false;
  int newReadings = 0;
  for (;;) {
    const float now = con_.SecondsSinceMidnight();
    if (missed && !(now == lastReading) && ++newReadings > kReadingsBeforeScan) break;
    lastReading = now;
    con_.Reseed(now);
    g.foodCol = Draw(con_);
    g.foodRow = Draw(con_);
    if (g.foodCol > 68) g.foodCol = 68;
    if (g.foodCol < 1) g.foodCol = 1;
    if (g.foodRow > 54) g.foodRow = 54;
    if (g.foodRow < 1) g.foodRow = 1;
    g.foodX = PixelOfIndex(g.foodCol);
    g.foodY = PixelOfIndex(g.foodRow);
    if (con_.screen.ReadPixel(g.foodX, g.foodY) == colour::kBlack) return true;
    // Tries would never end on a full food area.
    if (!missed && !FirstBlackCell()) return false;
    missed = true;
  }
  // Chance has not found a black cell for a while: take the first one there is.
  const auto [col, row] = *FirstBlackCell();
  g.foodCol = col;
  g.foodRow = row;
  g.foodX = PixelOfIndex(col);
  g.foodY = PixelOfIndex(row);
  return true;
}

// The indices of the first black cell of the food area in reading order, if any.
std::optional<std::pair<std::int32_t, std::int32_t>> Game::FirstBlackCell() const {
  for (std::int32_t row = 1; row <= kFoodAreaCells; ++row) {
    for (std::int32_t col = 1; col <= kFoodAreaCells; ++col) {
      if (con_.screen.ReadPixel(PixelOfIndex(col), PixelOfIndex(row)) == colour::kBlack) {
        return std::pair{col, row};
      }
    }
  }
  return std::nullopt;
}

Routine Game::EatFood() {
  Add(g.foodLeft, -1);
  if (g.foodLeft == 0) {
    Add(g.level, 1);
    g.foodLeft = 20;
    return Routine::StartLevel;
  }
  Checkpoint();
  // With no black cell left in the food area no food can be placed: the snake has
  // filled it, and the game ends as when it runs into itself.
  if (!PlaceFoodCell()) return Routine::ShowGameOver;
  con_.PlayTone("o1L20C");
  Screen& s = con_.screen;
  s.PutBlock(g.headX, g.headY, g.HeadBlock);
  s.PutBlock(g.foodX, g.foodY, g.FoodBlock);
  return Routine::MainLoop;
}

}  // namespace snirkel
