#pragma once

#include <string>

#include "console/screen.h"
#include "tests/window/x_client.h"

namespace snirkel::testing {

// Where a window shows the screen: each screen pixel as a `scale` x `scale` square, the
// top-left one at (x, y); everything around it black.
struct Placement {
  int scale = 1;
  int x = 0;
  int y = 0;
};

// The text cells where `shown` differs from `expected`, one line each with the first
// differing pixel, and the first pixel of the surround that is not black; empty when the
// window shows exactly the screen.
std::string Differences(const Screen& expected, const Picture& shown, Placement at = {});

}  // namespace snirkel::testing
