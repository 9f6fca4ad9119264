/*
 * Keeps one row per heading, so that the rules for a direction can be looked up by its text.
 */
#include "game/directions.h"

namespace snirkel {

// Each move is one kCell along one axis; y grows downwards, so Up has the negative dy.
const std::array<Direction, 4> kDirections = {{
    {keys::kRight, heading::kRight, heading::kLeft, &GameState::RightMarker, colour::kRed, kCell, 0,
     Routine::StepRight},
    {keys::kLeft, heading::kLeft, heading::kRight, &GameState::LeftMarker, colour::kLightBlue,
     -kCell, 0, Routine::StepLeft},
    {keys::kUp, heading::kUp, heading::kDown, &GameState::UpMarker, colour::kMagenta, 0, -kCell,
     Routine::StepUp},
    {keys::kDown, heading::kDown, heading::kUp, &GameState::DownMarker, colour::kLightGrey, 0,
     kCell, Routine::StepDown},
}};

const Direction* DirectionNamed(const std::string& word) {
  for (const Direction& d : kDirections) {
    if (word == d.word) return &d;
  }
  return nullptr;
}

}  // namespace snirkel
