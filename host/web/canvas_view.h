#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

  // Sends rows y1..y2 between the leftmost and rightmost columns that differ.
  void SendBand(const std::uint8_t* pixels, int x1, int x2, int y1, int y2);

  std::vector<std::uint8_t> rgba_;
  std::array<std::uint8_t, kPixels> shown_{};
  bool whole_ = true;
};

}  // namespace snirkel
