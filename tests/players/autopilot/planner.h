#pragma once

#include <cstdint>
#include <optional>

#include "tests/players/autopilot/field.h"
#include "tests/players/autopilot/snake.h"

namespace snirkel::autopilot {

// Which ways the next step may take, when there is a choice.
enum class Ways : std::uint8_t { Any, StraightOnly, TurnOnly };

// Why the tail will not move at its next chance.
enum class TailWait : std::uint8_t {
  None,
  // It stands on food, until the head eats it there.
  OnFood,
  // It stands on a black cell, for good.
  OnBlack,
};

// The heading for the next step: the shortest way to the food after which the head can
// still fall in behind its own body; else the move after which it can do so nearest the
// tail; else the move that leaves the most room. Cells of the snake count as free from
// the step after the tail has left them. Falls back to any way when `ways` leaves none
// free; empty when every cell ahead is taken.
std::optional<Heading> ChooseHeading(const Field& field, const Snake& snake, Heading heading,
                                     Ways ways, TailWait tailWait);

}  // namespace snirkel::autopilot
