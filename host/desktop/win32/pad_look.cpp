#include "host/desktop/game_pads.h"

namespace snirkel {

// Never: on Windows a pad plugged in wakes the wait itself, through the window SDL keeps for
// device changes, and SDL looks every 3 s besides. Under Wine each look costs the idle title
// about ten wake-ups (round trips to Wine's server).
std::int64_t LookForNewPadEveryNanos() {
  return std::int64_t{1} << 60;
}

}  // namespace snirkel
