#pragma once

#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace snirkel {

// Puts the screen memory on the page's canvas, 640x480 at one canvas pixel each; the page
// scales the canvas by whole steps with nearest neighbour. Only the changed part is sent.
class CanvasView {
 public:
  CanvasView() : rgba_(static_cast<std::size_t>(Screen::kWidth) * Screen::kHeight * 4) {}

  void Present(Screen& screen);
  // A new screen, or the canvas lost what it showed: the next Present draws it all.
  void Invalidate() { whole_ = true; }

 private:
  std::vector<std::uint8_t> rgba_;
  bool whole_ = true;
};

}  // namespace snirkel
