// Any file as a replay: refused with a line that names a line of it, or read into events in
// pass order that the recorder would write again the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  snirkel::ReplayError error;
  const std::optional<snirkel::Replay> replay = snirkel::ParseReplay(text, error);
  if (!replay) {
    if (error.line == 0 || error.message.empty()) std::abort();
    return 0;
  }
  std::uint64_t pass = 0;
  std::string again = snirkel::ReplayHeaderLine();
  for (const snirkel::ReplayKey& key : replay->keys) {
    if (key.pass < pass || key.pass > replay->endPass || key.key.Empty()) std::abort();
    again += snirkel::ReplayKeyLine(key.pass - pass, key.key);
    pass = key.pass;
  }
  const snirkel::ReplayClock* last = nullptr;
  for (const snirkel::ReplayClock& clock : replay->clocks) {
    if (last != nullptr && (clock.read <= last->read || clock.pass < last->pass)) std::abort();
    if (clock.pass > replay->endPass || clock.tick < 0) std::abort();
    last = &clock;
  }
  // The keys alone, written again, read back as they were.
  const std::optional<snirkel::Replay> keys = snirkel::ParseReplay(again, error);
  if (!keys || keys->keys.size() != replay->keys.size()) std::abort();
  for (std::size_t i = 0; i < keys->keys.size(); ++i) {
    if (keys->keys[i].pass != replay->keys[i].pass || !(keys->keys[i].key == replay->keys[i].key)) {
      std::abort();
    }
  }
  return 0;
}
