/*
 * Turns a browser pad's button bits and stick axes into the PadState that PadReader takes,
 * dropping buttons its table does not list.
 */
#include "host/standard_gamepad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace snirkel {
namespace {

constexpr std::array<std::pair<int, PadButton>, 11> kButtons = {{
    {0, PadButton::A},
    {1, PadButton::B},
    {2, PadButton::X},
    {3, PadButton::Y},
    {4, PadButton::LeftShoulder},
    {5, PadButton::RightShoulder},
    {9, PadButton::Start},
    {12, PadButton::Up},
    {13, PadButton::Down},
    {14, PadButton::Left},
    {15, PadButton::Right},
}};

// An axis at 0.5 gives 16383.5, which rounds away from zero to 16384, exactly
// PadReader::kStickPress; -1 gives -32767.
int Axis(double value) {
  // The clamp would let a NaN through, and rounding one has no defined result.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
}

}  // namespace

PadState StandardGamepadState(std::uint32_t pressed, double stickX, double stickY) {
  PadState state;
  for (const auto& [bit, button] : kButtons) state.Set(button, (pressed >> bit) & 1);
  state.stickX = Axis(stickX);
  state.stickY = Axis(stickY);
  return state;
}

}  // namespace snirkel
