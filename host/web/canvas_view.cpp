#include "host/web/canvas_view.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

namespace snirkel {
namespace {

EM_JS(void, PagePutPicture, (const std::uint8_t* rgba, int x, int y, int width, int height),
      { SnirkelPage.putPicture(rgba, x, y, width, height); });

}  // namespace

void CanvasView::SendBand(const std::uint8_t* pixels, int x1, int x2, int y1, int y2) {
  int left = x2 + 1;
  int right = x1 - 1;
  for (int y = y1; y <= y2; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * Screen::kWidth;
    for (int x = x1; x <= x2; ++x) {
      const std::size_t at = row + x;
      if (!whole_ && pixels[at] == shown_[at]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      shown_[at] = pixels[at];
      const Rgb& colour = kVgaPalette[pixels[at] & 15];
      std::uint8_t* out = &rgba_[at * 4];
      out[0] = colour.r;
      out[1] = colour.g;
      out[2] = colour.b;
      out[3] = 255;
    }
  }
  if (left <= right) PagePutPicture(rgba_.data(), left, y1, right - left + 1, y2 - y1 + 1);
}

void CanvasView::Present(Screen& screen) {
  DirtyRect dirty = screen.TakeDirty();
  if (whole_) dirty = {0, 0, Screen::kWidth - 1, Screen::kHeight - 1};
  if (dirty.Empty()) return;
  const std::uint8_t* pixels = screen.Pixels();
  // Bands of rows that changed, so that two small changes far apart send two small areas.
  const auto width = static_cast<std::size_t>(dirty.x2 - dirty.x1 + 1);
  const auto rowChanged = [&](int y) {
    const std::size_t at = static_cast<std::size_t>(y) * Screen::kWidth + dirty.x1;
    return whole_ || std::memcmp(pixels + at, shown_.data() + at, width) != 0;
  };
  int bandStart = -1;
  for (int y = dirty.y1; y <= dirty.y2; ++y) {
    const bool changed = rowChanged(y);
    if (changed && bandStart < 0) bandStart = y;
    if (!changed && bandStart >= 0) {
      SendBand(pixels, dirty.x1, dirty.x2, bandStart, y - 1);
      bandStart = -1;
    }
  }
  if (bandStart >= 0) SendBand(pixels, dirty.x1, dirty.x2, bandStart, dirty.y2);
  whole_ = false;
}

}  // namespace snirkel
