#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/host_loop.h"
#include "replay/format.h"

namespace snirkel {

// The host loop's events while a replay plays: its keys at their passes and its end, over
// the host's own events. Of those only what steers the playback gets through (the window
// closed, a signal, a pause); Escape stops the playback, and every other key is the
// viewer's and never reaches the game.
class ReplayEvents : public HostEvents {
 public:
  ReplayEvents(const Replay& replay, HostEvents& host) : replay_(replay), host_(host) {}

  bool Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>& out) override;
  void Playing(bool inPlay) override { host_.Playing(inPlay); }
  std::optional<std::uint64_t> NextPass() override;
  void TakeAt(std::uint64_t pass, std::vector<HostEvent>& out) override;

  // What a live event does to the playback: Escape ends it, the other keys are nothing,
  // and the rest (an end, a pause) gets through as it came.
  static std::optional<HostEvent> Steer(const HostEvent& live);

  // The playback came to the replay's end line, or to the end of a record cut short.
  bool ReachedEnd() const { return endTaken_; }

 private:
  const Replay& replay_;
  HostEvents& host_;
  std::size_t nextKey_ = 0;
  bool endTaken_ = false;
  std::vector<HostEvent> came_;
};

}  // namespace snirkel
