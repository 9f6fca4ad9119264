#pragma once

#include <string>
#include <vector>

#include "machine/screen.h"

namespace snirkel::testing {

// Pixels as VGA colour indices, row by row: a window read back from the X server, a golden
// file, or the screen memory. -1 stands for a pixel that is no VGA colour.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<int> colours;

  int At(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

Picture PictureOf(const Screen& screen);

// Where a window shows the screen: each screen pixel as a `scale` x `scale` square, the
// top-left one at (x, y); everything around it black.
struct Placement {
  int scale = 1;
  int x = 0;
  int y = 0;
};

// The text cells where `shown` differs from the 640x480 `expected`, one line each with the
// first differing pixel, and the first pixel of the surround that is not black; empty when
// `shown` is exactly `expected` at that place.
std::string Differences(const Picture& expected, const Picture& shown, Placement at = {});
std::string Differences(const Screen& expected, const Picture& shown, Placement at = {});
std::string Differences(const Picture& expected, const Screen& shown);
std::string Differences(const Screen& expected, const Screen& shown);

}  // namespace snirkel::testing
