#pragma once

#include "host/host_loop.h"
#include "machine/console.h"
#include "machine/host.h"

namespace snirkel {

// The browser machine: the tone goes to Web Audio and the clock the game reads is the page's
// Date. The page runs the host loop from its timer and hands it the keys as they come.
class WebHost : public Host {
 public:
  double SecondsSinceMidnight(const Console& console) override;
  void StartTune(const Tune& tune, const Console& console) override;
  void StopTune(const Console& console) override;
  void ReportError(const char* line) override;
};

// The host loop's clock in the page: performance.now(), which the page's tests fake.
class PageClock : public HostClock {
 public:
  std::int64_t Nanos() override;
};

// The page cannot block: it calls the loop from a timer set to the loop's next wake-up and
// gives it the events itself, so nothing is ever waited for here.
class PageEvents : public HostEvents {
 public:
  bool Wait(std::optional<std::int64_t>, std::vector<HostEvent>&) override { return false; }
};

}  // namespace snirkel
