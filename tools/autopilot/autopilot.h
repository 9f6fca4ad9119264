#pragma once

#include <cstdint>
#include <optional>

#include "app/headless_game.h"

namespace snirkel {

// Plays as a player would: it reads only the screen and presses only keys.
class Autopilot {
 public:
  explicit Autopilot(HeadlessGame& game) : game_(game) {}

  // The arrow to press now, if any, given what the screen shows.
  std::optional<KeyText> Decide();

 private:
  HeadlessGame& game_;
};

}  // namespace snirkel
