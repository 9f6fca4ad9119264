/*
 * Moves the snake one cell at a time, using the screen as its memory. Steer paints a coloured
 * marker over the head's cell at a turn, StepHead moves the head and judges the pixel it meets,
 * and AdvanceTail later reads the marker to turn at the same place. The cells between turns are
 * plain green, so tailHeading has to carry the direction across them.
 */
#include <array>

#include "game/checked.h"
#include "game/game.h"

namespace snirkel {
namespace {

struct SteeringRule {
  KeyText key;
  const std::string* word;
  const std::string* opposite;
  BlockSprite GameState::*marker;
};

// Only the addresses of the heading words are taken, so the table does not depend on those strings
// being constructed first.
const std::array<SteeringRule, 4> kSteeringRules = {{
    {keys::kRight, &heading::kRight, &heading::kLeft, &GameState::RightMarker},
    {keys::kLeft, &heading::kLeft, &heading::kRight, &GameState::LeftMarker},
    {keys::kUp, &heading::kUp, &heading::kDown, &GameState::UpMarker},
    {keys::kDown, &heading::kDown, &heading::kUp, &GameState::DownMarker},
}};

}  // namespace

// The step rules, in their order; no heading, no step.
Routine Game::StepFor(const std::string& direction) {
  if (direction == heading::kRight) return Routine::StepRight;
  if (direction == heading::kLeft) return Routine::StepLeft;
  if (direction == heading::kUp) return Routine::StepUp;
  if (direction == heading::kDown) return Routine::StepDown;
  return Routine::MainLoop;
}

void Game::Steer() {
  for (const SteeringRule& rule : kSteeringRules) {
    if (!(g.lastKey == rule.key)) continue;
    // A reversal in place, or the heading it already has, is dropped with the key.
    if (g.heading == *rule.opposite || g.heading == *rule.word) return;
    con_.screen.PutBlock(g.headX, g.headY, g.*rule.marker);
    g.heading = *rule.word;
    // One turn per step: going Right, a quick Up and then Left would otherwise both pass the test
    // above and send the head back into its own body.
    g.turnedThisStep = 1;
    return;
  }
}

Routine Game::StepHead(std::int32_t dx, std::int32_t dy) {
  // Called before anything changes, while g and the screen still agree on the last step.
  Checkpoint();
  g.idleCount = 0;
  Add(g.headX, dx);
  Add(g.headY, dy);
  g.turnedThisStep = 0;
  // One corner pixel speaks for the cell, as a block has a single colour. The tail has not moved
  // yet, so entering the cell it is about to leave also ends the game.
  switch (con_.screen.ReadPixel(g.headX, g.headY)) {
    case colour::kGreen:
    case colour::kRed:
    case colour::kLightBlue:
    case colour::kMagenta:
    case colour::kLightGrey:
      return Routine::ShowGameOver;
    case colour::kYellow:
      // Each unit holds the tail still for one step in AdvanceTail, so one food makes the snake
      // five cells longer.
      Add(g.growPending, 5);
      return Routine::EatFood;
    default:
      break;
  }
  con_.screen.PutBlock(g.headX, g.headY, g.HeadBlock);
  return Routine::AdvanceTail;
}

Routine Game::AdvanceTail() {
  if (g.growPending > 0) {
    --g.growPending;
    return Routine::MainLoop;
  }
  const int c = con_.screen.ReadPixel(g.tailX, g.tailY);
  const std::string* word = nullptr;
  switch (c) {
    case colour::kLightGrey: word = &heading::kDown; break;
    case colour::kMagenta: word = &heading::kUp; break;
    case colour::kRed: word = &heading::kRight; break;
    case colour::kLightBlue: word = &heading::kLeft; break;
    case colour::kGreen: break;
    default: return Routine::MainLoop;  // food, black or anything else: the tail waits
  }
  // Kept for the green cells that follow: after a magenta marker the tail goes on up until it
  // meets another marker.
  if (word != nullptr) g.tailHeading = *word;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  if (g.tailHeading == heading::kDown) {
    dy = kCell;
  } else if (g.tailHeading == heading::kUp) {
    dy = -kCell;
  } else if (g.tailHeading == heading::kRight) {
    dx = kCell;
  } else if (g.tailHeading == heading::kLeft) {
    dx = -kCell;
  } else {
    return Routine::MainLoop;  // green under a tail with no heading matches no rule
  }
  // Blanked before the tail moves on, so the cell reads black and the head may enter it again.
  con_.screen.PutBlock(g.tailX, g.tailY, g.BlankBlock);
  Add(g.tailX, dx);
  Add(g.tailY, dy);
  return Routine::MainLoop;
}

}  // namespace snirkel
