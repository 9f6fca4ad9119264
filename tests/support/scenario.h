#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/headless_game.h"
#include "tests/support/picture.h"
#include "tests/support/temp_dir.h"

namespace snirkel::testing {

// A few cells drawn as text, one character a cell:
//   . black  G green  R red (right marker or wall)  L left  U up  D down  F food
// The first character stands for the cell at `origin`, the next ones 11 pixels on.
struct Sketch {
  int originX = 11;
  int originY = 11;
  std::vector<std::string> rows;
};

int ColourOfCellChar(char c);
char CellCharOfColour(int colour);

// Fills the cells of the sketch on the screen.
void Draw(Screen& screen, const Sketch& sketch);
// What the screen shows over the same cells, by each cell's top-left pixel.
Sketch Read(const Screen& screen, const Sketch& shape);
// An empty string when the screen shows the sketch; otherwise the differing cells.
std::string Diff(const Screen& screen, const Sketch& expected);

// A game on the test machine with its checkpoint file in a temp folder.
struct GameFixture {
  GameFixture() : game(dir.File("Stack.Dat")) {}
  explicit GameFixture(double startSeconds) : game(dir.File("Stack.Dat"), startSeconds) {}

  TempDir dir;
  HeadlessGame game;

  Game& rules() { return game.session.game; }
  GameState& g() { return game.session.game.g; }
  Screen& screen() { return game.screen(); }
  // Runs routines until `routine` is next (or the budget of passes runs out).
  bool RunTo(Routine routine, std::uint64_t passBudget = 10'000'000);
  // Picks a speed from the title on and stops at the first level's playfield.
  void StartPlaying(char speedKey);
  // The playfield of `level` as DrawLevel draws it, head and tail on the start cell.
  void SetUpPlayfield(std::int32_t level);
  // Puts the head on (x, y), heading that way, and makes the main loop run next.
  void PlayFrom(std::int32_t x, std::int32_t y, const std::string& heading,
                std::int32_t speedDelay = 0);
  std::string CheckpointBytes() const;
};

}  // namespace snirkel::testing
