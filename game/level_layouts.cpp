/*
 * Holds the walls of levels 2 to 8 as runs of evenly spaced cells and paints them with the red
 * RightMarker block. Once drawn they exist only as pixels, and StepHead knows them by their
 * colour. CaptureBlocks must therefore have filled g.RightMarker before DrawWalls runs.
 */
#include "game/level_layouts.h"

#include <array>

#include "game/game.h"

namespace snirkel {
namespace {

constexpr std::array<WallRun, 4> kLevel2 = {{
    {33, 33, 33, 0, 18},
    {594, 66, 0, 33, 12},
    {33, 429, 33, 0, 17},
    {33, 33, 0, 33, 13},
}};
constexpr std::array<WallRun, 1> kLevel3 = {{{22, 231, 11, 0, 54}}};
constexpr std::array<WallRun, 1> kLevel4 = {{{297, 231, 0, 0, 1}}};
constexpr std::array<WallRun, 1> kLevel5 = {{{297, 11, 0, 22, 21}}};
constexpr std::array<WallRun, 2> kLevel6 = {{{297, 11, 0, 22, 21}, {11, 231, 22, 0, 28}}};
constexpr std::array<WallRun, 2> kLevel7 = {{{33, 33, 11, 11, 24}, {297, 286, 11, 0, 29}}};

// Row r lies at y = 33 + 33 * r, so the rows go from 33 to 429. Steps of 33 pixels are three
// cells, which leaves two free cells between neighbouring blocks.
constexpr std::array<WallRun, 13> MakeLattice() {
  std::array<WallRun, 13> rows{};
  for (int r = 0; r < 13; ++r) rows[r] = {33, 33 + 33 * r, 33, 0, 18};
  return rows;
}
constexpr std::array<WallRun, 13> kLevel8 = MakeLattice();

}  // namespace

std::span<const WallRun> WallRuns(std::int32_t level) {
  switch (level) {
    // clang-format off
    case 2: return kLevel2;
    case 3: return kLevel3;
    case 4: return kLevel4;
    case 5: return kLevel5;
    case 6: return kLevel6;
    case 7: return kLevel7;
    case 8: return kLevel8;
    default: return {};
      // clang-format on
  }
}

void Game::DrawWalls(std::int32_t level) {
  for (const WallRun& run : WallRuns(level)) {
    for (std::int32_t k = 0; k < run.count; ++k) {
      const std::int32_t x = run.x + k * run.dx;
      // Level 3's line is drawn by a counted loop over wallCursor, which it leaves at 616.
      if (level == 3) g.wallCursor = x;
      con_.screen.PutBlock(x, run.y + k * run.dy, g.RightMarker);
    }
    // One step past the last cell, which is at 22 + 53 * 11 = 605.
    if (level == 3) g.wallCursor = run.x + run.count * run.dx;
  }
}

}  // namespace snirkel
