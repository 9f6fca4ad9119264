/*
 * Answers each question about a heading from one table indexed by the enum's value, and copies the
 * screen into one colour per cell, so that later lookups see the moment of construction.
 */
#include "tests/players/autopilot/field.h"

namespace snirkel::autopilot {
namespace {

struct Way {
  int dx, dy;
  Heading opposite;
  KeyText key;
  const char* name;
};

// In the order of the Heading enum.
constexpr std::array<Way, 4> kWays = {{
    {kCell, 0, Heading::Left, keys::kRight, "right"},
    {-kCell, 0, Heading::Right, keys::kLeft, "left"},
    {0, -kCell, Heading::Down, keys::kUp, "up"},
    {0, kCell, Heading::Up, keys::kDown, "down"},
}};

const Way& WayOf(Heading heading) {
  return kWays[static_cast<std::size_t>(heading)];
}

}  // namespace

Cell Ahead(Cell cell, Heading heading) {
  return {cell.x + WayOf(heading).dx, cell.y + WayOf(heading).dy};
}
Heading Opposite(Heading heading) {
  return WayOf(heading).opposite;
}
KeyText KeyOf(Heading heading) {
  return WayOf(heading).key;
}
const char* HeadingName(Heading heading) {
  return WayOf(heading).name;
}

Field::Field(const Screen& screen) {
  for (int i = 0; i < kColumns * kRows; ++i) {
    // One pixel, the cell's top left, stands for the whole cell: index 0 reads (11, 11) and index
    // 56, the next row's first, (11, 22).
    const Cell cell = CellAt(i);
    colours_[i] = static_cast<std::uint8_t>(screen.ReadPixel(cell.x, cell.y));
  }
}

std::optional<Cell> Field::Food() const {
  // Scans 30 by 30 cells row by row; the topmost yellow wins, then the leftmost.
  for (int y = kCell; y <= kFoodAreaEnd; y += kCell) {
    for (int x = kCell; x <= kFoodAreaEnd; x += kCell) {
      if (Colour({x, y}) == colour::kYellow) return Cell{x, y};
    }
  }
  return std::nullopt;
}

}  // namespace snirkel::autopilot
