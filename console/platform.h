#pragma once

#include <cstdint>

#include "console/music.h"

namespace snirkel {

class Console;

// What a backend provides: it keeps the pace, feeds keys in, shows the screen, plays
// the tone and tells the time. The console calls it; the game never sees it.
class Platform {
 public:
  virtual ~Platform() = default;

  // Called from PollKey once the pass count reaches the value it returned last time
  // (0 at first): take events into the key buffer, present, sleep to keep real time.
  virtual std::uint64_t Service(Console& console) = 0;
  // Seconds since midnight of the clock the game reads (not yet cut to ticks).
  virtual double SecondsSinceMidnight(const Console& console) = 0;
  virtual void StartTune(const Tune& tune, const Console& console) = 0;
  virtual void StopTune(const Console& console) = 0;
  // The error stop's line also goes to the user's terminal.
  virtual void ReportError(const char* line) = 0;
};

}  // namespace snirkel
