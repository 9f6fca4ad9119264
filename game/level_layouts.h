#pragma once

#include <cstdint>
#include <span>

namespace snirkel {

// A wall run: `count` cells from (x, y), each (dx, dy) pixels on from the one before.
struct WallRun {
  std::int32_t x, y, dx, dy, count;
};

// The runs of a level, in drawing order; empty for level 1 and for any level without walls.
std::span<const WallRun> WallRuns(std::int32_t level);

}  // namespace snirkel
