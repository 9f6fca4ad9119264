#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/host_loop.h"

namespace snirkel {

// The test machine's side of the host loop: events at exact passes and a modelled clock
// that jumps to whatever time the loop sleeps until, so a game runs as fast as it can.
class ScriptedInput : public HostClock, public HostEvents {
 public:
  // The key enters the keyboard buffer when the count stands at `pass`: the next pass takes
  // it, if no other key waits.
  void KeyAt(std::uint64_t pass, KeyText key);
  void EndAt(std::uint64_t pass, int exitCode);

  std::int64_t Nanos() override { return now_; }
  bool Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>& out) override;
  std::optional<std::uint64_t> NextPass() override;
  void TakeAt(std::uint64_t pass, std::vector<HostEvent>& out) override;

  // How often the loop slept, for counting wake-ups.
  std::uint64_t Waits() const { return waits_; }

 private:
  std::multimap<std::uint64_t, HostEvent> script_;
  std::int64_t now_ = 0;
  std::uint64_t waits_ = 0;
};

}  // namespace snirkel
