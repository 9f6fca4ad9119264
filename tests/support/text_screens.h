#pragma once

#include "console/screen.h"

namespace snirkel::testing {

// The game's text screens as they must look, drawn with the console's own services.
Screen TitleScreen();
Screen MenuScreen();
Screen LevelScreen(int level);
Screen WinScreen();
Screen GameOverScreen();

}  // namespace snirkel::testing
