#pragma once

#include "machine/input.h"

namespace snirkel {

// The speed menu's choice printed on text row `row` (counted from 1): the key that picks it,
// or the empty key on a row that holds no choice. Lets a host answer the menu from where a
// player points at it.
KeyText SpeedChoiceOnRow(int row);

}  // namespace snirkel
