// How large the window shows the screen on a display of a given size.
#include "host/desktop/window_view.h"

#include <gtest/gtest.h>

namespace snirkel {
namespace {

TEST(PictureSize, TheLargestWholeScaleThatFitsElseTheLargestPictureOfTheScreensShape) {
  constexpr int kAny = 100;
  const struct {
    int scale, width, height;
    PictureSize size;
  } kCases[] = {
      {kAny, 1400, 1000, {1280, 960}}, {1, 1400, 1000, {640, 480}},  {kAny, 640, 480, {640, 480}},
      {kAny, 320, 240, {320, 240}},    {kAny, 320, 480, {320, 240}}, {kAny, 639, 480, {639, 479}},
      {kAny, 800, 100, {133, 99}},     {3, 1919, 1440, {1280, 960}}, {kAny, 0, 0, {1, 1}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SizeToFit(c.scale, c.width, c.height), c.size)
        << "scale " << c.scale << " in " << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace snirkel
