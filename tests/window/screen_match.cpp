/*
 * Compares a captured window with the screen it should show and writes the differences as text for
 * a test's failure message. A window too small for the scaled picture is reported alone; otherwise
 * the picture is compared cell by cell, then the surround is searched for a pixel that isn't
 * black. An empty result means a match.
 */
#include "tests/window/screen_match.h"

#include <sstream>

namespace snirkel::testing {
namespace {

constexpr int kCellsListed = 12;

std::string Colour(int index) {
  return index < 0 ? std::string("no VGA colour") : "colour " + std::to_string(index);
}

}  // namespace

std::string Differences(const Screen& expected, const Picture& shown, Placement at) {
  std::ostringstream report;
  // Must come before shownAt is used, which indexes without a bounds check: for an offset that
  // isn't negative, this keeps at.x + px and at.y + py inside the picture.
  if (shown.width < Screen::kWidth * at.scale + at.x ||
      shown.height < Screen::kHeight * at.scale + at.y) {
    report << "the window is " << shown.width << "x" << shown.height << ", too small\n";
    return report.str();
  }
  const auto shownAt = [&](int x, int y) {
    return shown.colours[static_cast<std::size_t>(y * shown.width + x)];
  };
  int cells = 0;
  for (int row = 0; row < Screen::kRows; ++row) {
    for (int column = 0; column < Screen::kColumns; ++column) {
      bool found = false;
      for (int py = row * Screen::kCellHeight * at.scale;
           py < (row + 1) * Screen::kCellHeight * at.scale && !found; ++py) {
        for (int px = column * Screen::kCellWidth * at.scale;
             px < (column + 1) * Screen::kCellWidth * at.scale && !found; ++px) {
          // Dividing by the scale turns window pixels back into screen pixels: at scale 2, px 6
          // and 7 both ask for screen pixel 3.
          const int want = expected.ReadPixel(px / at.scale, py / at.scale);
          const int got = shownAt(at.x + px, at.y + py);
          if (want == got) continue;
          found = true;
          // Counts each differing cell but lists the first 12, so 15 bad cells end in "and 3 more
          // cells".
          if (++cells <= kCellsListed) {
            report << "row " << row + 1 << " column " << column + 1 << ": pixel (" << px / at.scale
                   << ", " << py / at.scale << ") should be colour " << want
                   << ", the window shows " << Colour(got) << "\n";
          }
        }
      }
    }
  }
  if (cells > kCellsListed) report << "and " << cells - kCellsListed << " more cells\n";
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const bool inside = x >= at.x && x < at.x + Screen::kWidth * at.scale && y >= at.y &&
                          y < at.y + Screen::kHeight * at.scale;
      if (!inside && shownAt(x, y) != 0) {
        report << "around the picture: window pixel (" << x << ", " << y << ") shows "
               << Colour(shownAt(x, y)) << ", not black\n";
        return report.str();
      }
    }
  }
  return report.str();
}

}  // namespace snirkel::testing
