#include "tests/window/screen_match.h"

#include <sstream>

namespace snirkel::testing {
namespace {

constexpr int kCellsListed = 12;

}  // namespace

std::string Differences(const Screen& expected, const std::vector<int>& shown) {
  std::ostringstream report;
  int cells = 0;
  for (int row = 0; row < Screen::kRows; ++row) {
    for (int column = 0; column < Screen::kColumns; ++column) {
      bool found = false;
      for (int dy = 0; dy < Screen::kCellHeight && !found; ++dy) {
        for (int dx = 0; dx < Screen::kCellWidth && !found; ++dx) {
          const int x = column * Screen::kCellWidth + dx;
          const int y = row * Screen::kCellHeight + dy;
          const int want = expected.ReadPixel(x, y);
          const int got = shown[y * Screen::kWidth + x];
          if (want == got) continue;
          found = true;
          if (++cells <= kCellsListed) {
            report << "row " << row + 1 << " column " << column + 1 << ": pixel (" << x << ", " << y
                   << ") should be colour " << want << ", the window shows "
                   << (got < 0 ? std::string("no VGA colour") : "colour " + std::to_string(got))
                   << "\n";
          }
        }
      }
    }
  }
  if (cells > kCellsListed) report << "and " << cells - kCellsListed << " more cells\n";
  return report.str();
}

}  // namespace snirkel::testing
