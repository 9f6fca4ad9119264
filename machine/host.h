#pragma once

#include "machine/music.h"

namespace snirkel {

class Console;

// What a backend provides to the console: it plays the tone and tells the time. The pace,
// the keys and the picture are the host loop's (HostClock, HostEvents); the game never
// sees either.
class Platform {
 public:
  virtual ~Platform() = default;

  // Seconds since midnight of the clock the game reads (not yet cut to ticks).
  virtual double SecondsSinceMidnight(const Console& console) = 0;
  virtual void StartTune(const Tune& tune, const Console& console) = 0;
  virtual void StopTune(const Console& console) = 0;
  // The error stop's line also goes to the user's terminal.
  virtual void ReportError(const char* line) = 0;
};

}  // namespace snirkel
