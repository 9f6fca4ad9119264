#include "host/shown_screen.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace snirkel {
namespace {

std::uint64_t WordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
}

// Where `now` differs from `was` over `size` bytes: the first such byte and one past the
// last, or {size, size} where none does. Eight bytes at a time: in the page a byte at a
// time, this search was most of what presenting a step cost.
std::pair<int, int> ChangedSpan(const std::uint8_t* now, const std::uint8_t* was, int size) {
  int from = 0;
  while (from + 8 <= size && WordAt(now + from) == WordAt(was + from)) from += 8;
  while (from < size && now[from] == was[from]) ++from;
  if (from == size) return {size, size};
  int to = size;
  while (to - 8 >= from && WordAt(now + to - 8) == WordAt(was + to - 8)) to -= 8;
  while (now[to - 1] == was[to - 1]) --to;
  return {from, to};
}

}  // namespace

void ShownScreen::TakeAll(const Screen& screen) {
  std::memcpy(pixels_.data(), screen.Pixels(), pixels_.size());
}

void ShownScreen::TakeChanges(const Screen& screen, const DirtyAreas& dirty,
                              std::vector<DirtyRect>& bands) {
  bands.clear();
  const std::uint8_t* pixels = screen.Pixels();
  for (const DirtyRect& area : dirty) {
    // Areas may overlap: what one of them took is found unchanged by the next.
    const std::size_t areaFirstBand = bands.size();
    const int width = area.x2 - area.x1 + 1;
    for (int y = area.y1; y <= area.y2; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * Screen::kWidth + area.x1;
      const auto [from, to] = ChangedSpan(pixels + at, pixels_.data() + at, width);
      if (from == to) continue;
      std::memcpy(pixels_.data() + at + from, pixels + at + from,
                  static_cast<std::size_t>(to - from));
      const int first = area.x1 + from;
      const int last = area.x1 + to - 1;
      if (bands.size() > areaFirstBand && bands.back().y2 == y - 1) {
        DirtyRect& band = bands.back();
        band.x1 = std::min(band.x1, first);
        band.x2 = std::max(band.x2, last);
        band.y2 = y;
      } else {
        bands.push_back({first, y, last, y});
      }
    }
  }
}

}  // namespace snirkel
