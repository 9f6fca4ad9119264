#include "replay/events.h"

#include "files/end_signal.h"

namespace snirkel {

bool ReplayEvents::Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>& out) {
  came_.clear();
  const bool more = host_.Wait(untilNanos, came_);
  // A host that runs as fast as it can hears of a signal here.
  if (const int signal = PendingEndSignal()) {
    out.push_back({HostEvent::Kind::kEnd, {}, 128 + signal, 0, std::nullopt});
  }
  for (const HostEvent& event : came_) {
    if (const std::optional<HostEvent> steered = Steer(event)) out.push_back(*steered);
  }
  return more;
}

std::optional<HostEvent> ReplayEvents::Steer(const HostEvent& live) {
  if (live.kind != HostEvent::Kind::kKey) return live;
  if (live.key == keys::kEscape) {
    return HostEvent{HostEvent::Kind::kEnd, {}, 0, live.nanos, std::nullopt};
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ReplayEvents::NextPass() {
  if (nextKey_ < replay_.keys.size()) return replay_.keys[nextKey_].pass;
  if (!endTaken_) return replay_.endPass;
  return std::nullopt;
}

void ReplayEvents::TakeAt(std::uint64_t pass, std::vector<HostEvent>& out) {
  while (nextKey_ < replay_.keys.size() && replay_.keys[nextKey_].pass == pass) {
    out.push_back({HostEvent::Kind::kKey, replay_.keys[nextKey_++].key, 0, 0, pass});
  }
  if (nextKey_ == replay_.keys.size() && !endTaken_ && replay_.endPass == pass) {
    endTaken_ = true;
    // A record cut short ends where it stops, as a closed window would.
    out.push_back({HostEvent::Kind::kEnd, {}, replay_.exitCode.value_or(0), 0, pass});
  }
}

}  // namespace snirkel
