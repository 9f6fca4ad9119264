/*
 * Takes a level from its number on the screen to the snake's first move. WaitLevelEnter captures
 * the coloured blocks and sets the start positions, PlaceFood then runs before anything of the
 * level is drawn, and DrawLevel and AwaitFirstKey put up the walls, the head and at last the food.
 * The screen serves as the map, so the colours given to the blocks here are the ones StepHead and
 * AdvanceTail later tell apart.
 */
#include <array>

#include "game/checked.h"
#include "game/directions.h"
#include "game/game.h"

namespace snirkel {
namespace {

struct BlockColour {
  BlockSprite GameState::*block;
  int colour;
};

// Ends with the food block, so the capture square stays yellow until DrawLevel clears the screen.
constexpr std::array<BlockColour, 7> kLevelStartOrder = {{
    {&GameState::HeadBlock, colour::kGreen},
    {&GameState::RightMarker, colour::kRed},
    {&GameState::LeftMarker, colour::kLightBlue},
    {&GameState::UpMarker, colour::kMagenta},
    {&GameState::DownMarker, colour::kLightGrey},
    {&GameState::BlankBlock, colour::kBlack},
    {&GameState::FoodBlock, colour::kYellow},
}};

// The checkpoint's order ends with the blank block, so its capture square is left black.
constexpr std::array<BlockColour, 7> kCheckpointOrder = {{
    {&GameState::HeadBlock, colour::kGreen},
    {&GameState::RightMarker, colour::kRed},
    {&GameState::LeftMarker, colour::kLightBlue},
    {&GameState::UpMarker, colour::kMagenta},
    {&GameState::DownMarker, colour::kLightGrey},
    {&GameState::FoodBlock, colour::kYellow},
    {&GameState::BlankBlock, colour::kBlack},
}};

// No wall run covers (22, 22); one that did would paint over the head, since DrawLevel draws the
// walls after it.
constexpr std::int32_t kStartCell = 22;

}  // namespace

void Game::CaptureBlocks(int x0, int y0, bool checkpointOrder) {
  Screen& s = con_.screen;
  for (const BlockColour& entry : checkpointOrder ? kCheckpointOrder : kLevelStartOrder) {
    // Both corners are part of the box, so 0 to 10 makes 11 pixels, one kCell. Each fill covers
    // the one before, so a single square serves all the blocks.
    s.FillBox(x0, y0, x0 + 10, y0 + 10, entry.colour);
    s.CaptureBlock(x0, y0, x0 + 10, y0 + 10, g.*entry.block);
  }
}

Routine Game::StartLevel() {
  Screen& s = con_.screen;
  s.ClearScreen();
  s.SetGraphicsMode();
  g.growPending = 0;
  s.MoveTextCursor(14, 35);
  s.SetTextColour(colour::kYellow);
  s.PrintText("Level");
  s.MoveTextCursor(14, 40);
  s.SetTextColour(colour::kLightBlue);
  s.PrintNumber(g.level);
  return Routine::WaitLevelEnter;
}

Routine Game::WaitLevelEnter() {
  if (!(con_.PollKey() == keys::kEnter)) return Routine::WaitLevelEnter;
  Screen& s = con_.screen;
  s.ClearScreen();
  s.SetGraphicsMode();
  CaptureBlocks(0, 0, false);
  g.headX = kStartCell;
  g.headY = kStartCell;
  g.spare = 0;
  g.tailX = kStartCell;
  g.tailY = kStartCell;
  g.foodX = kStartCell;
  g.foodY = kStartCell;
  return Routine::PlaceFood;
}

Routine Game::DrawLevel() {
  Screen& s = con_.screen;
  s.ClearScreen();
  s.SetGraphicsMode();
  // Level 9 has no layout: reaching it means the game is won.
  if (g.level == 9) return Routine::ShowWin;
  s.PutBlock(g.headX, g.headY, g.HeadBlock);
  s.DrawBox(10, 10, 628, 462, colour::kRed);
  // Starts outside the box and fills the margin up to its red line, so a head that strays there
  // reads red and the game is over.
  s.FloodFill(1, 1, colour::kRed, colour::kRed);
  DrawWalls(g.level);
  return Routine::AwaitFirstKey;
}

Routine Game::AwaitFirstKey() {
  g.lastKey = con_.PollKey();
  for (const Direction& move : kDirections) {
    if (!(g.lastKey == move.key)) continue;
    g.heading = move.word;
    g.tailHeading = move.word;
    Screen& s = con_.screen;
    // The marker left in the start cell shows the tail which way to leave it. This first move
    // bypasses StepHead, so it makes no checkpoint and tests for no collision.
    s.PutBlock(g.headX, g.headY, g.*move.marker);
    Add(g.headX, move.dx);
    Add(g.headY, move.dy);
    s.PutBlock(g.headX, g.headY, g.HeadBlock);
    // The food is drawn last, over whatever the walls or the first move left there.
    s.PutBlock(g.foodX, g.foodY, g.FoodBlock);
    return Routine::MainLoop;
  }
  return Routine::AwaitFirstKey;
}

}  // namespace snirkel
