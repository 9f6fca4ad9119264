#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/screen.h"
#include "tests/support/picture.h"

namespace snirkel::testing {

// A cell of the playfield, named by its top-left pixel.
struct Cell {
  int x = 0;
  int y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct PaintedCell {
  Cell cell;
  int colour = 0;
};

// The cell where every level starts.
inline constexpr Cell kStartCell{22, 22};

// The cell one step from `from` in `heading` ("Right", "Left", "Up", "Down"), `steps` times.
Cell Ahead(Cell from, const std::string& heading, int steps = 1);
// The colour of the turn marker of `heading`.
int MarkerColour(const std::string& heading);

// Level 1 as its golden picture has it, the start cell black, `cells` painted, then the
// food. Every checkpoint leaves its black square in the bottom-left corner of the margin.
Picture Playfield(const std::vector<PaintedCell>& cells, std::optional<Cell> food,
                  bool checkpointed);
// Level 1 after the first move in `heading` and `steps` steps straight on: a snake of two
// cells, the start cell showing the marker until the first step.
Picture StraightRun(const std::string& heading, int steps, Cell food);
// `picture` with the lines of the error stop "Path not found" over it at the top-left,
// where the cursor stands in play: the text cells of its golden picture.
Picture WithPathNotFound(Picture picture);

// The one cell of the food area that the picture shows all yellow; nothing if none or more.
std::optional<Cell> FoodShown(const Picture& picture, Placement at = {});

}  // namespace snirkel::testing
