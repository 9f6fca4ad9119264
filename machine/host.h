#pragma once

#include "machine/music.h"

namespace snirkel {

class Console;

// The words: the machine is the modelled PC (machine/, run by the host loop as a Machine);
// a host is what runs it on a real or a test system (host/desktop, web, headless). This is
// what a host provides to the machine's console: it plays the tone and tells the time. The
// pace, the keys and the picture are the host loop's (HostClock, HostEvents); the game
// never sees either.
class Host {
 public:
  virtual ~Host() = default;

  // Seconds since midnight of the clock the game reads (not yet cut to ticks).
  virtual double SecondsSinceMidnight(const Console& console) = 0;
  virtual void StartTune(const Tune& tune, const Console& console) = 0;
  virtual void StopTune(const Console& console) = 0;
  // The error stop's line also goes to the user's terminal.
  virtual void ReportError(const char* line) = 0;
};

}  // namespace snirkel
