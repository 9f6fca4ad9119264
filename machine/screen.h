#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace snirkel {

struct Rgb {
  std::uint8_t r, g, b;
};

// The default 16-colour VGA palette: channel levels 0, 21, 42, 63 of 63.
// clang-format off
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
}};
// clang-format on

// A captured rectangle of colour indices. The game only ever captures 11x11 squares;
// a larger capture is refused like an image array that is too small.
struct BlockSprite {
  static constexpr int kMaxPixels = 11 * 11;
  int width = 0;
  int height = 0;
  std::array<std::uint8_t, kMaxPixels> pixels{};
};

// An area changed since the host last looked; empty when x1 > x2.
struct DirtyRect {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x1 > x2; }
};

// What changed since the host last looked, as a few rectangles that may overlap. A step
// draws at the head, at the tail and in the bottom-left corner: the one rectangle around
// all three is most of the screen, which a host would then search for what differs.
class DirtyAreas {
 public:
  static constexpr int kMost = 4;

  DirtyAreas() = default;
  explicit DirtyAreas(const DirtyRect& area) { Add(area); }

  void Add(const DirtyRect& area);
  bool Empty() const { return count_ == 0; }
  const DirtyRect* begin() const { return areas_.data(); }
  const DirtyRect* end() const { return areas_.data() + count_; }

 private:
  std::array<DirtyRect, kMost> areas_{};
  int count_ = 0;
};

// The 640x480 16-colour screen as memory, with the 80x30 text grid over it.
class Screen {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kRows = 30;
  static constexpr int kColumns = 80;
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;

  void SetGraphicsMode();
  void ClearScreen();
  void SetTextColour(int colour);
  void MoveTextCursor(int row, int column);
  void PrintText(std::string_view bytes);
  void PrintNumber(std::int32_t value);
  void DrawBox(int x1, int y1, int x2, int y2, int colour);
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  void FloodFill(int x, int y, int paint, int border);
  void CaptureBlock(int x1, int y1, int x2, int y2, BlockSprite& block) const;
  void PutBlock(int x, int y, const BlockSprite& block);
  int ReadPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return -1;
    return pixels_[y * kWidth + x];
  }

  // Text output without the line end that PrintText adds; NewLine ends the line.
  void PutText(std::string_view bytes);
  void NewLine();

  int TextColour() const { return textColour_; }
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  // Counts every change, so a host can tell cheaply whether to present.
  std::uint64_t Version() const { return version_; }
  DirtyAreas TakeDirty();

 private:
  void Touch(int x1, int y1, int x2, int y2);
  void PutGlyph(std::uint8_t code);

  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
  bool graphicsMode_ = false;
  int textColour_ = 7;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint64_t version_ = 0;
  DirtyAreas dirty_;
};

}  // namespace snirkel
