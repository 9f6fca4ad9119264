/*
 * Turns screens into pictures of colour indexes and describes in text how two pictures differ,
 * empty when they agree. The overloads at the end convert their screens and hand over to the one
 * comparison. That one checks sizes first, since the loops after it read pixels by position, then
 * goes through the text cells, then the border around the placed screen.
 */
#include "tests/support/picture.h"

#include <sstream>

namespace snirkel::testing {
namespace {

constexpr int kCellsListed = 12;

std::string Colour(int index) {
  return index < 0 ? std::string("no VGA colour") : "colour " + std::to_string(index);
}

}  // namespace

Picture PictureOf(const Screen& screen) {
  Picture picture{Screen::kWidth, Screen::kHeight, {}};
  picture.colours.assign(screen.Pixels(), screen.Pixels() + Screen::kWidth * Screen::kHeight);
  return picture;
}

std::string Differences(const Picture& expected, const Picture& shown, Placement at) {
  std::ostringstream report;
  if (expected.width != Screen::kWidth || expected.height != Screen::kHeight) {
    report << "the expected picture is " << expected.width << "x" << expected.height
           << ", not a screen\n";
    return report.str();
  }
  // The shown picture may be larger, never smaller: at scale 2 and x 10 it must be at least 640 *
  // 2 + 10 = 1290 wide.
  if (shown.width < Screen::kWidth * at.scale + at.x ||
      shown.height < Screen::kHeight * at.scale + at.y) {
    report << "the picture is " << shown.width << "x" << shown.height << ", too small\n";
    return report.str();
  }
  int cells = 0;
  for (int row = 0; row < Screen::kRows; ++row) {
    for (int column = 0; column < Screen::kColumns; ++column) {
      // Ends both pixel loops at the first difference, so a cell is counted once however many of
      // its pixels are wrong.
      bool found = false;
      for (int py = row * Screen::kCellHeight * at.scale;
           py < (row + 1) * Screen::kCellHeight * at.scale && !found; ++py) {
        for (int px = column * Screen::kCellWidth * at.scale;
             px < (column + 1) * Screen::kCellWidth * at.scale && !found; ++px) {
          // Each pixel of the enlarged screen is compared, not one per block: at scale 2 and x 10,
          // shown columns 16 and 17 must both match expected column 3.
          const int want = expected.At(px / at.scale, py / at.scale);
          const int got = shown.At(at.x + px, at.y + py);
          if (want == got) continue;
          found = true;
          // Counting goes on past the limit for the closing line: 20 wrong cells give twelve lines
          // and "and 8 more cells".
          if (++cells <= kCellsListed) {
            report << "row " << row + 1 << " column " << column + 1 << ": pixel (" << px / at.scale
                   << ", " << py / at.scale << ") should be " << Colour(want) << ", it is "
                   << Colour(got) << "\n";
          }
        }
      }
    }
  }
  if (cells > kCellsListed) report << "and " << cells - kCellsListed << " more cells\n";
  // The border must be colour 0 throughout; a pixel of no VGA colour, being negative, fails too.
  // The first stray pixel ends the report, after whatever the cells gave.
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const bool inside = x >= at.x && x < at.x + Screen::kWidth * at.scale && y >= at.y &&
                          y < at.y + Screen::kHeight * at.scale;
      if (!inside && shown.At(x, y) != 0) {
        report << "around the picture: pixel (" << x << ", " << y << ") is "
               << Colour(shown.At(x, y)) << ", not black\n";
        return report.str();
      }
    }
  }
  return report.str();
}

std::string Differences(const Screen& expected, const Picture& shown, Placement at) {
  return Differences(PictureOf(expected), shown, at);
}

std::string Differences(const Picture& expected, const Screen& shown) {
  return Differences(expected, PictureOf(shown));
}

std::string Differences(const Screen& expected, const Screen& shown) {
  return Differences(PictureOf(expected), PictureOf(shown));
}

}  // namespace snirkel::testing
