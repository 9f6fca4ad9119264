#pragma once

#include <string>

#include "machine/screen.h"
#include "tests/support/picture.h"

namespace snirkel::testing {

// The screens as they must look, kept as 4-bit PNG files in tests/golden: "title", "menu",
// "level-1" to "level-9", "win", "game-over", "layout-1" to "layout-8", and the error stops
// "path-not-found", "access-error" and "disk-full" over the first step of level 1. Each was
// drawn once by the game and checked by eye. After a change meant to alter them, `make goldens`
// writes them anew; look at every changed file before committing it.
//
// An empty picture, and the test fails saying why, when the file is missing, damaged, or
// not a 640x480 picture in the VGA palette.
Picture Golden(const std::string& name);

// What differs between the golden picture and `screen`, or with SNIRKEL_UPDATE_GOLDENS set
// writes `screen` as the golden picture instead (and says what went wrong, if anything).
std::string CheckGolden(const std::string& name, const Screen& screen);
// The same for a picture kept elsewhere, at `path`.
std::string CheckPictureFile(const std::string& path, const Screen& screen);

}  // namespace snirkel::testing
