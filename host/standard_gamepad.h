#pragma once

#include <cstdint>

#include "host/pad_input.h"

namespace snirkel {

// A pad as a browser gives it in the standard gamepad layout: bit i of `pressed` is its
// button i (0 A, 1 B, 2 X, 3 Y, 4 and 5 the shoulders, 9 Start, 12 to 15 the d-pad up, down,
// left, right), and the left stick's axes run from -1 to 1, y downwards. Values out of
// range or not numbers are taken as the nearest that is.
PadState StandardGamepadState(std::uint32_t pressed, double stickX, double stickY);

}  // namespace snirkel
