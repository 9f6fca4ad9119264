/*
 * Sets up small game situations and checks the screen against text sketches. Draw and Read go
 * opposite ways through the same pair of character and colour tables, and Diff uses Read on the
 * cells of the expected sketch. The fixture reaches a situation either through key presses or by
 * writing the game state and the next routine directly.
 */
#include "tests/support/scenario.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace snirkel::testing {
namespace {
// Paired by position with kColours: 'R' is at index 2 and so has colour 4. A new character needs
// its colour at the same index.
constexpr std::string_view kChars = ".GRLUDF";
constexpr int kColours[] = {0, 2, 4, 9, 5, 7, 14};
}  // namespace

int ColourOfCellChar(char c) {
  const auto i = kChars.find(c);
  return i == std::string_view::npos ? -1 : kColours[i];
}

char CellCharOfColour(int colour) {
  for (std::size_t i = 0; i < kChars.size(); ++i) {
    if (kColours[i] == colour) return kChars[i];
  }
  // A colour outside the table shows up as a character that no cell kind uses, so Diff reports it.
  return '?';
}

void Draw(Screen& screen, const Sketch& sketch) {
  for (std::size_t r = 0; r < sketch.rows.size(); ++r) {
    for (std::size_t c = 0; c < sketch.rows[r].size(); ++c) {
      // Cells lie 11 pixels apart and the far corner is 10 further on. From origin 11, column 2
      // runs from x = 33 to 43.
      const int x = sketch.originX + 11 * static_cast<int>(c);
      const int y = sketch.originY + 11 * static_cast<int>(r);
      screen.FillBox(x, y, x + 10, y + 10, ColourOfCellChar(sketch.rows[r][c]));
    }
  }
}

Sketch Read(const Screen& screen, const Sketch& shape) {
  // The copy supplies the origin and the length of each row, which may differ; the characters are
  // then overwritten.
  Sketch seen = shape;
  for (std::size_t r = 0; r < seen.rows.size(); ++r) {
    for (std::size_t c = 0; c < seen.rows[r].size(); ++c) {
      seen.rows[r][c] = CellCharOfColour(screen.ReadPixel(
          shape.originX + 11 * static_cast<int>(c), shape.originY + 11 * static_cast<int>(r)));
    }
  }
  return seen;
}

std::string Diff(const Screen& screen, const Sketch& expected) {
  const Sketch seen = Read(screen, expected);
  if (seen.rows == expected.rows) return {};
  std::ostringstream out;
  out << "expected | seen\n";
  for (std::size_t r = 0; r < seen.rows.size(); ++r) {
    out << expected.rows[r] << " | " << seen.rows[r] << "\n";
  }
  return out.str();
}

bool GameFixture::RunTo(Routine routine, std::uint64_t passBudget) {
  return game.session.RunUntil([&](const Session& s) { return s.routine == routine; }, passBudget);
}

void GameFixture::StartPlaying(char speedKey) {
  game.Press(keys::kEnter);
  game.Press(keys::Char(speedKey));
  game.Press(keys::kEnter);
  RunTo(Routine::AwaitFirstKey);
}

void GameFixture::SetUpPlayfield(std::int32_t level) {
  GameState& state = g();
  state.level = level;
  state.foodLeft = 20;
  state.headX = state.headY = state.tailX = state.tailY = 22;
  screen().SetGraphicsMode();
  rules().CaptureBlocks(0, 0, false);
  // DrawLevel is run here directly, and the routine it returns becomes the session's next one.
  game.session.routine = rules().RunRoutine(Routine::DrawLevel);
}

void GameFixture::PlayFrom(std::int32_t x, std::int32_t y, const std::string& heading,
                           std::int32_t speedDelay) {
  GameState& state = g();
  state.headX = x;
  state.headY = y;
  state.heading = heading;
  // Only the tail's heading is set; its position stays where earlier steps left it.
  state.tailHeading = heading;
  state.speedDelay = speedDelay;
  state.idleCount = 0;
  state.turnedThisStep = 0;
  screen().PutBlock(x, y, state.HeadBlock);
  game.session.routine = Routine::MainLoop;
}

std::string GameFixture::CheckpointBytes() const {
  // Binary mode keeps the CR LF pairs as they are in the file. A file that cannot be opened gives
  // an empty string.
  std::ifstream in(dir.File("Stack.Dat"), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace snirkel::testing
