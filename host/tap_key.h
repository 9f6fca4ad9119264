#pragma once

#include "game/game.h"
#include "machine/input.h"

namespace snirkel {

// The key a tap at screen pixel (x, y) gives while the game runs `routine`: on the speed menu
// the digit of the line tapped, anywhere else Enter, which every waiting screen wants.
KeyText TapKey(Routine routine, int x, int y);

}  // namespace snirkel
