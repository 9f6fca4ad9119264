#pragma once

#include <optional>
#include <string>

#include "host/host_loop.h"
#include "host/session.h"
#include "replay/format.h"

namespace snirkel {

struct PlaybackOutcome {
  // How the game went, in one line (PlaybackWatch::Summary).
  std::string summary;
  // Set when the game did not follow the replay: it is not of this game.
  std::optional<ReplayError> mismatch;
  // Set with a mismatch when the game stopped on an error that the recorded run did not
  // have: the replay's own drive failed (full, gone, a path too long), not the replay.
  bool driveFailed = false;
};

// Plays `replay` on a new `session` on the host loop: its keys at their passes, its clock
// readings for the game's, its end; the host's clock paces it and its events steer it.
PlaybackOutcome PlayReplay(const Replay& replay, Session& session, HostClock& clock,
                           HostEvents& hostEvents);

}  // namespace snirkel
