/*
 * Feeds the host loop from events ordered by pass, with a clock that moves only in Wait.
 */
#include "host/headless/scripted_input.h"

#include <algorithm>

namespace snirkel {

void ScriptedInput::KeyAt(std::uint64_t pass, KeyText key) {
  script_.emplace(pass, HostEvent{HostEvent::Kind::kKey, key, 0, 0, pass});
}

void ScriptedInput::EndAt(std::uint64_t pass, int exitCode) {
  script_.emplace(pass, HostEvent{HostEvent::Kind::kEnd, {}, exitCode, 0, pass});
}

bool ScriptedInput::Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>&) {
  ++waits_;
  // The max keeps the clock from going back when the wake time has already passed.
  if (untilNanos) now_ = std::max(now_, *untilNanos);
  return false;  // nothing comes but what is scripted
}

std::optional<std::uint64_t> ScriptedInput::NextPass() {
  if (script_.empty()) return std::nullopt;
  return script_.begin()->first;
}

void ScriptedInput::TakeAt(std::uint64_t pass, std::vector<HostEvent>& out) {
  // Events of one pass come out in the order they were scripted, as a multimap keeps equal keys.
  while (!script_.empty() && script_.begin()->first == pass) {
    out.push_back(script_.begin()->second);
    script_.erase(script_.begin());
  }
}

}  // namespace snirkel
