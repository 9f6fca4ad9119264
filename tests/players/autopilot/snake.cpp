#include "tests/players/autopilot/snake.h"

namespace snirkel::autopilot {

void Snake::Start(Cell tail, Cell head) {
  parts_.assign({{tail, true}, {head, false}});
  growPending_ = 0;
}

void Snake::Step(Cell cell, bool eats, bool tailWaits) {
  parts_.push_back({cell, false});
  // The step that eats does not move the tail, and the next five do not either.
  if (eats) {
    growPending_ += kGrowthPerFood;
    return;
  }
  if (growPending_ > 0) {
    --growPending_;
    return;
  }
  if (tailWaits) return;
  const Cell left = parts_.front().cell;
  parts_.pop_front();
  // A body that passes a cell twice: where the later visit turned, the tail follows that
  // marker, and the loop in between stays on the screen but no longer moves with the snake.
  for (auto later = parts_.rbegin(); later != parts_.rend(); ++later) {
    if (!(later->cell == left)) continue;
    if (later->marker && later != parts_.rbegin()) parts_.erase(parts_.begin(), later.base());
    break;
  }
}

}  // namespace snirkel::autopilot
