#include "host/shown_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/screen.h"

namespace snirkel {
namespace {

struct Band {
  int x1, y1, x2, y2;
  bool operator==(const Band&) const = default;
};

// The bands of what changed, by the pixels set on a black screen that is shown whole.
TEST(ShownScreen, SendsOnlyTheRowsAndColumnsThatDiffer) {
  struct Pixel {
    int x, y;
  };
  const struct {
    const char* name;
    std::vector<Pixel> set;
    std::vector<Band> bands;
    // Drawn black first, so that it ends as it was but is looked at whole.
    Band blank = {0, 0, -1, -1};
  } kCases[] = {
      {"nothing", {}, {}},
      {"one pixel inside a word", {{13, 7}}, {{13, 7, 13, 7}}},
      {"the first and the last of a row", {{0, 3}, {639, 3}}, {{0, 3, 639, 3}}, {0, 3, 639, 3}},
      {"a row's last byte alone", {{639, 479}}, {{639, 479, 639, 479}}},
      {"either side of a word's edge", {{7, 10}, {8, 11}}, {{7, 10, 8, 11}}},
      {"rows apart make two bands", {{20, 5}, {300, 9}}, {{20, 5, 20, 5}, {300, 9, 300, 9}}},
      // Drawn apart, so each is looked at alone, though their rows meet.
      {"areas apart in the same rows", {{20, 5}, {300, 6}}, {{20, 5, 20, 5}, {300, 6, 300, 6}}},
      {"areas apart that one area spans", {{20, 5}, {300, 6}}, {{20, 5, 300, 6}}, {0, 5, 639, 6}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.SetGraphicsMode();
    ShownScreen shown;
    shown.TakeAll(screen);
    screen.TakeDirty();
    // What is drawn over and ends as it was counts for nothing.
    screen.FillBox(0, 469, 10, 479, 4);
    screen.FillBox(0, 469, 10, 479, 0);
    if (c.blank.x1 <= c.blank.x2) screen.FillBox(c.blank.x1, c.blank.y1, c.blank.x2, c.blank.y2, 0);
    for (const Pixel& p : c.set) screen.FillBox(p.x, p.y, p.x, p.y, 15);
    std::vector<DirtyRect> found;
    shown.TakeChanges(screen, screen.TakeDirty(), found);
    std::vector<Band> bands;
    for (const DirtyRect& r : found) bands.push_back({r.x1, r.y1, r.x2, r.y2});
    EXPECT_EQ(bands, c.bands);
    // Taken as shown: the same again sends nothing.
    shown.TakeChanges(screen, DirtyAreas({0, 0, Screen::kWidth - 1, Screen::kHeight - 1}), found);
    EXPECT_TRUE(found.empty());
  }
}

}  // namespace
}  // namespace snirkel
