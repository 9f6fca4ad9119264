// The snake's step: the steering, the head moved onto what it meets, the tail after it.
#include "game/checked.h"
#include "game/directions.h"
#include "game/game.h"

namespace snirkel {

// The step rules, in their order; no heading, no step.
Routine Game::StepFor(const std::string& direction) {
  const Direction* d = DirectionNamed(direction);
  return d != nullptr ? d->step : Routine::MainLoop;
}

void Game::Steer() {
  for (const Direction& rule : kDirections) {
    if (!(g.lastKey == rule.key)) continue;
    // A reversal in place, or the heading it already has, is dropped with the key.
    if (g.heading == rule.opposite || g.heading == rule.word) return;
    con_.screen.PutBlock(g.headX, g.headY, g.*rule.marker);
    g.heading = rule.word;
    g.turnedThisStep = 1;
    return;
  }
}

Routine Game::StepHead(std::int32_t dx, std::int32_t dy) {
  Checkpoint();
  g.idleCount = 0;
  Add(g.headX, dx);
  Add(g.headY, dy);
  g.turnedThisStep = 0;
  switch (con_.screen.ReadPixel(g.headX, g.headY)) {
    case colour::kGreen:
    case colour::kRed:
    case colour::kLightBlue:
    case colour::kMagenta:
    case colour::kLightGrey:
      return Routine::ShowGameOver;
    case colour::kYellow:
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
  // A marker names the way the snake left the cell; plain green goes on as the tail went.
  // The colours are distinct, so the order of the marker rules needs no table of its own.
  const int c = con_.screen.ReadPixel(g.tailX, g.tailY);
  const Direction* way = nullptr;
  if (c == colour::kGreen) {
    way = DirectionNamed(g.tailHeading);
  } else {
    for (const Direction& d : kDirections) {
      if (c == d.markerColour) way = &d;
    }
    if (way != nullptr) g.tailHeading = way->word;
  }
  // Food, black, anything else, or green under a tail with no heading: the tail waits.
  if (way == nullptr) return Routine::MainLoop;
  con_.screen.PutBlock(g.tailX, g.tailY, g.BlankBlock);
  Add(g.tailX, way->dx);
  Add(g.tailY, way->dy);
  return Routine::MainLoop;
}

}  // namespace snirkel
