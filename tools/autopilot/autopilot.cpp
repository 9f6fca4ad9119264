/*
 * Decides on no key at any call, without consulting the game.
 */
#include "tools/autopilot/autopilot.h"

namespace snirkel {

std::optional<KeyText> Autopilot::Decide() { return std::nullopt; }

}  // namespace snirkel
