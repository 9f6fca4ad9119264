/*
 * Redraws the changed rectangle of the screen: each palette index there becomes four RGBA bytes in
 * a buffer that covers the whole screen, and the page gets that buffer with the rectangle's corner
 * and size.
 */
#include "console/web/canvas_view.h"

#include <emscripten.h>

namespace snirkel {
namespace {

EM_JS(void, PagePutPicture, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  SnirkelPage.putPicture(rgba, x, y, width, height);
});

}  // namespace

void CanvasView::Present(Screen& screen) {
  DirtyRect dirty = screen.TakeDirty();
  if (whole_) dirty = {0, 0, Screen::kWidth - 1, Screen::kHeight - 1};
  if (dirty.Empty()) return;
  whole_ = false;
  const std::uint8_t* pixels = screen.Pixels();
  for (int y = dirty.y1; y <= dirty.y2; ++y) {
    for (int x = dirty.x1; x <= dirty.x2; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * Screen::kWidth + x;
      const Rgb& colour = kVgaPalette[pixels[at] & 15];
      std::uint8_t* out = &rgba_[at * 4];
      out[0] = colour.r;
      out[1] = colour.g;
      out[2] = colour.b;
      out[3] = 255;
    }
  }
  // Both corners are inclusive, hence the + 1: x1 = 8 and x2 = 15 give a width of 8.
  PagePutPicture(rgba_.data(), dirty.x1, dirty.y1, dirty.x2 - dirty.x1 + 1, dirty.y2 - dirty.y1 + 1);
}

}  // namespace snirkel
