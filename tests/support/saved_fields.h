#pragma once

#include <tuple>

#include "game/game_state.h"

namespace snirkel::testing {

// The sixteen fields the checkpoint file keeps, for comparing states.
inline auto Saved(const GameState& s) {
  return std::make_tuple(s.foodCol, s.foodRow, s.foodY, s.foodX, s.tailX, s.tailY, s.tailHeading,
                         s.heading, s.headX, s.headY, s.growPending, s.turnedThisStep, s.spare,
                         s.foodLeft, s.level, s.speedDelay);
}

}  // namespace snirkel::testing
