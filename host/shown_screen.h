#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/screen.h"

namespace snirkel {

// What a view shows of the screen, pixel by pixel. What the screen marks as drawn since the
// last present is more than what changed (a step recaptures the blocks at the bottom-left
// corner, most of which end as they were): only the rows and columns that really differ
// from what is shown are worth sending.
class ShownScreen {
 public:
  ShownScreen() : pixels_(std::size_t{Screen::kWidth} * Screen::kHeight) {}

  // All of the screen, taken as shown.
  void TakeAll(const Screen& screen);
  // The bands of adjoining rows in each of `dirty`'s areas that differ from what is shown,
  // each from its leftmost changed column to its rightmost, into `bands`; taken as shown.
  void TakeChanges(const Screen& screen, const DirtyAreas& dirty, std::vector<DirtyRect>& bands);

 private:
  std::vector<std::uint8_t> pixels_;
};

}  // namespace snirkel
