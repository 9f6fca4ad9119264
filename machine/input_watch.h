#pragma once

#include <cstdint>

#include "machine/input.h"

namespace snirkel {

// What comes into the machine from outside, seen on its way in: the keys as they enter the
// keyboard buffer, the clock as the game reads it. A replay's recorder writes it down; the
// machine knows nothing of replays.
class InputWatch {
 public:
  virtual ~InputWatch() = default;
  virtual void Key(std::uint64_t pass, KeyText key) = 0;
  // A clock reading, as the host gave it (before it is cut to ticks).
  virtual void Clock(std::uint64_t pass, double seconds) = 0;
};

// A clock that the game reads in place of its host's: a replay's.
class StandInClock {
 public:
  virtual ~StandInClock() = default;
  virtual double Read(std::uint64_t pass) = 0;
};

}  // namespace snirkel
