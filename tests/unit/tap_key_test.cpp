#include "host/tap_key.h"

#include <gtest/gtest.h>

namespace snirkel {
namespace {

// The menu's choices are on text rows 2 to 6, pixel rows 16 to 95, the whole width.
TEST(TapKey, SpeedMenuLinesGiveTheirDigitAndEverythingElseEnter) {
  struct Case {
    Routine routine;
    int x, y;
    KeyText key;
  };
  const Case cases[] = {
      {Routine::WaitSpeedKey, 0, 16, keys::Char('1')},
      {Routine::WaitSpeedKey, 639, 31, keys::Char('1')},
      {Routine::WaitSpeedKey, 20, 32, keys::Char('2')},
      {Routine::WaitSpeedKey, 20, 63, keys::Char('3')},
      {Routine::WaitSpeedKey, 20, 64, keys::Char('4')},
      {Routine::WaitSpeedKey, 300, 95, keys::Char('5')},
      {Routine::WaitSpeedKey, 20, 15, keys::kEnter},  // the heading
      {Routine::WaitSpeedKey, 20, 96, keys::kEnter},  // under the last line
      {Routine::WaitSpeedKey, 20, 479, keys::kEnter},
      {Routine::WaitSpeedKey, -1, 20, keys::kEnter},  // beside the picture
      {Routine::WaitSpeedKey, 640, 20, keys::kEnter},
      {Routine::WaitSpeedKey, 20, -1, keys::kEnter},
      {Routine::ChooseSpeed, 20, 20, keys::kEnter},  // the menu not yet drawn
      {Routine::WaitTitleEnter, 20, 20, keys::kEnter},
      {Routine::WaitLevelEnter, 20, 88, keys::kEnter},
      {Routine::MainLoop, 20, 88, keys::kEnter},
      {Routine::WaitGameOverEnter, 0, 0, keys::kEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << RoutineName(c.routine) << " at " << c.x << ", " << c.y);
    EXPECT_EQ(TapKey(c.routine, c.x, c.y), c.key);
  }
}

}  // namespace
}  // namespace snirkel
