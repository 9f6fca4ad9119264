#pragma once

#include <deque>

#include "tests/players/autopilot/field.h"

namespace snirkel::autopilot {

// The snake as the player keeps it in mind: the cells from the tail to the head, known
// from the player's own moves, and how many more steps the tail stands still to grow.
class Snake {
 public:
  struct Part {
    Cell cell;
    // The head turned here, so the cell shows a marker that the tail will follow.
    bool marker = false;
  };

  // A food makes the snake this many cells longer: the eating step and five more.
  static constexpr int kGrowthPerFood = 5;

  // The first move of a level: a marker on the start cell, the head next to it.
  void Start(Cell tail, Cell head);
  // The head turns on its cell before the next step.
  void Turn() { parts_.back().marker = true; }
  // One step of the head onto `cell`. `tailWaits` when the tail stands on a cell it does
  // not move from (food, or black).
  void Step(Cell cell, bool eats, bool tailWaits);

  const std::deque<Part>& Parts() const { return parts_; }
  Cell Head() const { return parts_.back().cell; }
  Cell Tail() const { return parts_.front().cell; }
  int GrowPending() const { return growPending_; }
  int Length() const { return static_cast<int>(parts_.size()); }

 private:
  std::deque<Part> parts_;
  int growPending_ = 0;
};

}  // namespace snirkel::autopilot
