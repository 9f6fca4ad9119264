#pragma once

#include "console/console.h"
#include "console/platform.h"
#include "console/web/input_record.h"

namespace snirkel {

// The browser machine: the page calls it on every timer tick and keeps the pace (TickPacer);
// the tone goes to Web Audio and the clock is the page's Date. Keys come in from the
// page's key events between ticks.
class WebPlatform : public Platform {
 public:
  double SecondsSinceMidnight(const Console& console) override;
  void StartTune(const Tune& tune, const Console& console) override;
  void StopTune(const Console& console) override;
  void ReportError(const char* line) override;

  // A key from the page; a full buffer drops it, as a PC's does.
  void PressKey(Console& console, KeyText key);

  InputRecord record;
};

}  // namespace snirkel
