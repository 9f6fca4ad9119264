#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/game.h"

namespace snirkel {

// What each heading means to the rules: its arrow key, its opposite, its turn marker,
// its move and its step routine.
struct Direction {
  KeyText key;
  const std::string& word;
  const std::string& opposite;
  BlockSprite GameState::*marker;
  int markerColour;
  std::int32_t dx, dy;
  Routine step;
};

// In the order every test of the game takes them: Right, Left, Up, Down.
extern const std::array<Direction, 4> kDirections;

// The direction a heading names; nullptr for any other text (the empty one included).
const Direction* DirectionNamed(const std::string& word);

}  // namespace snirkel
