#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/shown_screen.h"
#include "machine/screen.h"

namespace snirkel {

// Puts the screen memory on the page's canvas, 640x480 at one canvas pixel each; the page
// scales the canvas by whole steps with nearest neighbour. Only pixels that differ from what
// the canvas shows are sent: the game often redraws what was there (the checkpoint's
// capture square ends black where it was black), and one changed area spans both.
class CanvasView {
 public:
  CanvasView() : rgba_(kPixels * 4) {}

  void Present(Screen& screen);
  // A new screen, or the canvas lost what it showed: the next Present draws it all.
  void Invalidate() { whole_ = true; }

 private:
  static constexpr std::size_t kPixels = std::size_t{Screen::kWidth} * Screen::kHeight;

  // The area of the screen in the canvas's colours.
  void Convert(const Screen& screen, const DirtyRect& area);

  std::vector<std::uint8_t> rgba_;
  ShownScreen shown_;
  std::vector<DirtyRect> bands_;
  bool whole_ = true;
};

}  // namespace snirkel
