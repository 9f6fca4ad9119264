#include "host/desktop/game_pads.h"

namespace snirkel {

// SDL hears of a pad plugged in only when asked for events: once a second finds it soon
// enough, at one wake-up a second of the idle title.
std::int64_t LookForNewPadEveryNanos() {
  return 1'000'000'000;
}

}  // namespace snirkel
