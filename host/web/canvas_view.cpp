/*
 * Sends the page the changed parts of the screen as RGBA. ShownScreen narrows the dirty areas to
 * bands that differ from what was last sent, Convert fills those bands in a full-size buffer, and
 * the page is handed each one by its rectangle. After Invalidate a single band covers everything.
 */
#include "host/web/canvas_view.h"

#include <emscripten.h>

namespace snirkel {
namespace {

EM_JS(void, PagePutPicture, (const std::uint8_t* rgba, int x, int y, int width, int height),
      { SnirkelPage.putPicture(rgba, x, y, width, height); });

}  // namespace

void CanvasView::Convert(const Screen& screen, const DirtyRect& area) {
  const std::uint8_t* pixels = screen.Pixels();
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * Screen::kWidth + x;
      // The mask keeps the index within the palette's first 16 entries.
      const Rgb& colour = kVgaPalette[pixels[at] & 15];
      std::uint8_t* out = &rgba_[at * 4];
      out[0] = colour.r;
      out[1] = colour.g;
      out[2] = colour.b;
      out[3] = 255;
    }
  }
}

void CanvasView::Present(Screen& screen) {
  const DirtyAreas dirty = screen.TakeDirty();
  if (whole_) {
    shown_.TakeAll(screen);
    bands_.assign(1, {0, 0, Screen::kWidth - 1, Screen::kHeight - 1});
    whole_ = false;
  } else if (dirty.Empty()) {
    return;
  } else {
    shown_.TakeChanges(screen, dirty, bands_);
  }
  for (const DirtyRect& band : bands_) {
    Convert(screen, band);
    // Bounds are inclusive, so columns 10 to 12 are 3 wide.
    PagePutPicture(rgba_.data(), band.x1, band.y1, band.x2 - band.x1 + 1, band.y2 - band.y1 + 1);
  }
}

}  // namespace snirkel
