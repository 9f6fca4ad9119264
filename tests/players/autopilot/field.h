#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "machine/input.h"
#include "machine/screen.h"

namespace snirkel::autopilot {

// What the colours of the screen mean to a player.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kGreen = 2;      // the snake
inline constexpr int kRed = 4;        // walls, the border, "Right" markers
inline constexpr int kLightBlue = 9;  // "Left" markers, the level number
inline constexpr int kYellow = 14;    // food
inline constexpr int kWhite = 15;
}  // namespace colour

enum class Heading : std::uint8_t { Right, Left, Up, Down };

// A cell by its top-left pixel, as the game names cells.
struct Cell {
  int x = 0;
  int y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int kCell = 11;
// Every level begins with the head here.
inline constexpr Cell kStartCell{22, 22};

Cell Ahead(Cell cell, Heading heading);
Heading Opposite(Heading heading);
KeyText KeyOf(Heading heading);
const char* HeadingName(Heading heading);

// The playfield as the screen shows it, one colour per cell. Column 627 is left out on
// purpose: a step right from it ends the program.
class Field {
 public:
  static constexpr int kColumns = 56;  // x = 11 .. 616
  static constexpr int kRows = 41;     // y = 11 .. 451
  // Food is only ever placed up to here on both axes.
  static constexpr int kFoodAreaEnd = 330;

  explicit Field(const Screen& screen);

  static bool Inside(Cell cell) {
    return cell.x >= kCell && cell.y >= kCell && cell.x <= kColumns * kCell &&
           cell.y <= kRows * kCell && cell.x % kCell == 0 && cell.y % kCell == 0;
  }
  static int Index(Cell cell) { return (cell.y / kCell - 1) * kColumns + cell.x / kCell - 1; }
  static Cell CellAt(int index) {
    return {(index % kColumns + 1) * kCell, (index / kColumns + 1) * kCell};
  }

  // -1 outside the playfield.
  int Colour(Cell cell) const { return Inside(cell) ? colours_[Index(cell)] : -1; }
  int ColourAt(int index) const { return colours_[index]; }
  // The yellow cell of the food area, if one shows.
  std::optional<Cell> Food() const;

 private:
  std::array<std::uint8_t, kColumns * kRows> colours_{};
};

}  // namespace snirkel::autopilot
