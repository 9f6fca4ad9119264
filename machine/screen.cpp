/*
 * Draws text, boxes, fills and captured blocks into an array with one colour index per pixel, and
 * records where it changed. Drawing writes the pixels and then calls Touch, which raises the
 * version and adds the rectangle to the dirty areas; TakeDirty hands those over and starts afresh.
 * Text follows a cursor counted in character cells from 1, while pixel coordinates count from 0. A
 * bad colour, cursor position or block stops the program through ServiceStop, but boxes are
 * clipped and a fill that starts off the screen does nothing.
 */
#include "machine/screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "machine/font.h"
#include "machine/service_stop.h"

namespace snirkel {
namespace {

[[noreturn]] void Illegal() {
  throw ServiceStop(kIllegalFunctionCall, location::kScreen);
}

void CheckColour(int colour) {
  if (colour < 0 || colour > 15) Illegal();
}

}  // namespace

namespace {

DirtyRect Around(const DirtyRect& a, const DirtyRect& b) {
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

std::int64_t AreaOf(const DirtyRect& r) {
  // Both corners belong to the rectangle, hence the + 1: from 0 to 7 is 8 pixels.
  return std::int64_t{r.x2 - r.x1 + 1} * (r.y2 - r.y1 + 1);
}

// Overlapping or side by side, so that one rectangle around both covers nothing more.
bool Adjoin(const DirtyRect& a, const DirtyRect& b) {
  // The + 1 lets touching edges count, such as one area ending at x 7 and the other starting at 8.
  return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
}

}  // namespace

void DirtyAreas::Add(const DirtyRect& area) {
  if (area.Empty()) return;
  for (int i = 0; i < count_; ++i) {
    if (Adjoin(areas_[i], area)) {
      // The first area that adjoins takes the new one. The grown area is not compared with the
      // rest, so the list can come to hold areas that overlap.
      areas_[i] = Around(areas_[i], area);
      return;
    }
  }
  if (count_ < kMost) {
    areas_[count_++] = area;
    return;
  }
  // No room left: the area goes with the one it widens least.
  int best = 0;
  std::int64_t bestGrowth = std::numeric_limits<std::int64_t>::max();
  for (int i = 0; i < count_; ++i) {
    // For an 8x16 area and another of the same size 8 pixels to its right, the rectangle around
    // both is 24x16, so the growth is 384 - 128 = 256.
    const std::int64_t growth = AreaOf(Around(areas_[i], area)) - AreaOf(areas_[i]);
    if (growth < bestGrowth) {
      best = i;
      bestGrowth = growth;
    }
  }
  areas_[best] = Around(areas_[best], area);
}

void Screen::Touch(int x1, int y1, int x2, int y2) {
  // Rises once per call, so a line of text raises it at least once for each glyph.
  ++version_;
  dirty_.Add({x1, y1, x2, y2});
}

DirtyAreas Screen::TakeDirty() {
  DirtyAreas taken = dirty_;
  // version_ is left alone, so a host that compares versions is not disturbed by the taking.
  dirty_ = {};
  return taken;
}

void Screen::SetGraphicsMode() {
  // Only the switch itself resets the screen; asking again while in the mode does nothing.
  if (graphicsMode_) return;
  graphicsMode_ = true;
  pixels_.fill(0);
  textColour_ = 15;
  cursorRow_ = 1;
  cursorColumn_ = 1;
  Touch(0, 0, kWidth - 1, kHeight - 1);
}

// Unlike the switch of mode, this keeps the text colour.
void Screen::ClearScreen() {
  pixels_.fill(0);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  Touch(0, 0, kWidth - 1, kHeight - 1);
}

void Screen::SetTextColour(int colour) {
  CheckColour(colour);
  textColour_ = colour;
}

void Screen::MoveTextCursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) Illegal();
  cursorRow_ = row;
  cursorColumn_ = column;
}

// The cursor must be inside the grid, which PutText sees to by wrapping first. Row 2, column 3
// puts the glyph's corner at x 16, y 16.
void Screen::PutGlyph(std::uint8_t code) {
  const Glyph& glyph = Cp437Glyph(code);
  const int x0 = (cursorColumn_ - 1) * kCellWidth;
  const int y0 = (cursorRow_ - 1) * kCellHeight;
  const auto colour = static_cast<std::uint8_t>(textColour_);
  for (int row = 0; row < kCellHeight; ++row) {
    std::uint8_t* line = &pixels_[(y0 + row) * kWidth + x0];
    for (int bit = 0; bit < kCellWidth; ++bit) {
      // The highest bit is the leftmost pixel. Clear bits write 0, so a glyph wipes out what was
      // under its cell.
      line[bit] = (glyph[row] & (0x80 >> bit)) ? colour : 0;
    }
  }
  Touch(x0, y0, x0 + kCellWidth - 1, y0 + kCellHeight - 1);
}

void Screen::PutText(std::string_view bytes) {
  for (char byte : bytes) {
    // The wrap waits for the next byte. A text of exactly 80 bytes leaves the column at 81, and
    // the NewLine of PrintText then moves down one row, not two.
    if (cursorColumn_ > kColumns) NewLine();
    PutGlyph(static_cast<std::uint8_t>(byte));
    ++cursorColumn_;
  }
}

void Screen::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < kRows) {
    ++cursorRow_;
    return;
  }
  // Past the last row the text scrolls up by one row.
  std::copy(pixels_.begin() + kCellHeight * kWidth, pixels_.end(), pixels_.begin());
  // The cursor stays on the last row, which is emptied here for the text to come.
  std::fill(pixels_.end() - kCellHeight * kWidth, pixels_.end(), 0);
  Touch(0, 0, kWidth - 1, kHeight - 1);
}

void Screen::PrintText(std::string_view bytes) {
  PutText(bytes);
  NewLine();
}

void Screen::PrintNumber(std::int32_t value) {
  // Widened before the sign is changed, because the lowest 32-bit value has no positive
  // counterpart in 32 bits. 5 prints with a space before and after it, -5 with only the one after.
  const std::int64_t wide = value;
  std::string text = wide < 0 ? "-" : " ";
  text += std::to_string(wide < 0 ? -wide : wide);
  text += ' ';
  PrintText(text);
}

void Screen::FillBox(int x1, int y1, int x2, int y2, int colour) {
  CheckColour(colour);
  // The corners may come in either order; they must be sorted before the clipping, which treats x1
  // and y1 as the low ends.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kWidth - 1);
  y2 = std::min(y2, kHeight - 1);
  // A box wholly outside ends up reversed: x from 700 to 710 is clipped to 700 and 639, so there
  // is nothing to draw.
  if (x1 > x2 || y1 > y2) return;
  for (int y = y1; y <= y2; ++y) {
    std::fill_n(&pixels_[y * kWidth + x1], x2 - x1 + 1, static_cast<std::uint8_t>(colour));
  }
  Touch(x1, y1, x2, y2);
}

void Screen::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Each side is clipped by itself, so a side that lies off the screen is left out and not drawn
  // along the edge.
  FillBox(x1, y1, x2, y1, colour);
  FillBox(x1, y2, x2, y2, colour);
  FillBox(x1, y1, x1, y2, colour);
  FillBox(x2, y1, x2, y2, colour);
}

void Screen::FloodFill(int x, int y, int paint, int border) {
  CheckColour(paint);
  CheckColour(border);
  if (ReadPixel(x, y) < 0) return;
  const auto paintByte = static_cast<std::uint8_t>(paint);
  const auto borderByte = static_cast<std::uint8_t>(border);
  // A pixel is still to be filled when it is neither border nor already painted this
  // way; paint == border needs the visited map, since painted pixels then look like border.
  std::vector<bool> visited(static_cast<std::size_t>(kWidth) * kHeight, false);
  auto open = [&](int px, int py) {
    const std::size_t i = static_cast<std::size_t>(py) * kWidth + px;
    return !visited[i] && pixels_[i] != borderByte;
  };
  if (!open(x, y)) return;
  int minX = x, maxX = x, minY = y, maxY = y;
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    // Another run may have filled this pixel after it was put on the list.
    if (!open(sx, sy)) continue;
    int left = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    int right = sx;
    while (right < kWidth - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      const std::size_t i = static_cast<std::size_t>(sy) * kWidth + px;
      // Marking the run makes open refuse it from now on, which is what brings the loop to an end.
      visited[i] = true;
      pixels_[i] = paintByte;
    }
    minX = std::min(minX, left);
    maxX = std::max(maxX, right);
    minY = std::min(minY, sy);
    maxY = std::max(maxY, sy);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kHeight) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool isOpen = open(px, ny);
        // One seed is enough for each open stretch: if 3 to 5 and 9 to 12 are open, the seeds are
        // 3 and 9. When popped, a seed widens again, perhaps beyond this run's ends.
        if (isOpen && !inRun) seeds.emplace_back(px, ny);
        inRun = isOpen;
      }
    }
  }
  Touch(minX, minY, maxX, maxY);
}

void Screen::CaptureBlock(int x1, int y1, int x2, int y2, BlockSprite& block) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Once the corners are sorted, these two being on the screen means the whole rectangle is. The
  // checks come before the first write, so a refused capture leaves block as it was.
  if (ReadPixel(x1, y1) < 0 || ReadPixel(x2, y2) < 0) Illegal();
  const int width = x2 - x1 + 1;
  const int height = y2 - y1 + 1;
  // The limit is on the area, not the shape: 121x1 passes and 11x12, which is 132, does not.
  if (width * height > BlockSprite::kMaxPixels) Illegal();
  block.width = width;
  block.height = height;
  for (int row = 0; row < height; ++row) {
    std::copy_n(&pixels_[(y1 + row) * kWidth + x1], width, &block.pixels[row * width]);
  }
}

void Screen::PutBlock(int x, int y, const BlockSprite& block) {
  // A width of 0 is a block that was never captured. The whole block must fit, and this is settled
  // before a pixel changes.
  if (block.width == 0 || ReadPixel(x, y) < 0 ||
      ReadPixel(x + block.width - 1, y + block.height - 1) < 0) {
    Illegal();
  }
  for (int row = 0; row < block.height; ++row) {
    std::copy_n(&block.pixels[row * block.width], block.width, &pixels_[(y + row) * kWidth + x]);
  }
  Touch(x, y, x + block.width - 1, y + block.height - 1);
}

}  // namespace snirkel
