/*
 * Checks how a bit mask of pressed buttons and two stick axes become a PadState: each bit alone,
 * the bits that must be ignored, then the axes.
 */
#include "host/standard_gamepad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace snirkel {
namespace {

TEST(StandardGamepad, ButtonsAndStickInThePadsLayout) {
  struct Case {
    std::uint32_t pressed;
    PadButton button;  // the one held
  };
  const Case cases[] = {
      {1u << 0, PadButton::A},
      {1u << 1, PadButton::B},
      {1u << 2, PadButton::X},
      {1u << 3, PadButton::Y},
      {1u << 4, PadButton::LeftShoulder},
      {1u << 5, PadButton::RightShoulder},
      {1u << 9, PadButton::Start},
      {1u << 12, PadButton::Up},
      {1u << 13, PadButton::Down},
      {1u << 14, PadButton::Left},
      {1u << 15, PadButton::Right},
  };
  // The expected mask is built with PadState::Set, so the test depends on the incoming bit
  // positions but not on how PadState stores its buttons.
  for (const Case& c : cases) {
    PadState expected;
    expected.Set(c.button, true);
    EXPECT_EQ(StandardGamepadState(c.pressed, 0, 0).buttons, expected.buttons) << c.pressed;
  }
  // The triggers, Back, the sticks' buttons and the home button are none of the game's.
  constexpr std::uint32_t kOthers =
      (1u << 6) | (1u << 7) | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 16) | (1u << 31);
  EXPECT_EQ(StandardGamepadState(kOthers, 0, 0).buttons, 0);

  struct Stick {
    double x, y;
    int stickX, stickY;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Axes scale by 32767 and round to the nearest integer: 0.5 gives 16383.5, so 16384, and -0.25
  // gives -8191.75, so -8192. Values beyond 1 either way, infinity included, are held at the ends,
  // and NaN counts as centred.
  for (const Stick s : {Stick{1, -1, 32767, -32767}, Stick{0.5, -0.25, 16384, -8192},
                        Stick{7, -infinity, 32767, -32767}, Stick{nan, 0, 0, 0}}) {
    const PadState state = StandardGamepadState(0, s.x, s.y);
    EXPECT_EQ(state.stickX, s.stickX) << s.x;
    EXPECT_EQ(state.stickY, s.stickY) << s.y;
  }
}

}  // namespace
}  // namespace snirkel
