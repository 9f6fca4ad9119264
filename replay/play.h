#pragma once

#include <optional>
#include <string>

#include "host/host_loop.h"
#include "host/session.h"
#include "replay/events.h"
#include "replay/format.h"
#include "replay/replayed_clock.h"
#include "replay/replayed_files.h"
#include "replay/watch.h"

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

// `replay` played on a new `session` by a host loop of its own: its keys at their passes,
// its clock readings for the game's, its end; the host's clock paces it and its events
// steer it. A host that blocks runs Loop().Run(); one that cannot (the page) calls
// Loop().RunDue() from its timer and gives it live events through ReplayEvents::Steer.
class ReplayPlayback {
 public:
  ReplayPlayback(const Replay& replay, Session& session, HostClock& clock, HostEvents& hostEvents);
  ~ReplayPlayback();
  ReplayPlayback(const ReplayPlayback&) = delete;
  ReplayPlayback& operator=(const ReplayPlayback&) = delete;

  HostLoop& Loop() { return loop_; }
  // The first sign so far that the game does not follow the replay, for a host that stops
  // the playback there.
  std::optional<ReplayError> MismatchSoFar() const;
  // How it went, once the loop has ended.
  PlaybackOutcome Outcome() const;

 private:
  const Replay& replay_;
  Session& session_;
  ReplayedClock clock_;
  ReplayedFiles files_;
  ReplayEvents events_;
  PlaybackWatch watch_;
  HostLoop loop_;
};

// Plays `replay` on `session` to its end (ReplayPlayback on a host that blocks).
PlaybackOutcome PlayReplay(const Replay& replay, Session& session, HostClock& clock,
                           HostEvents& hostEvents);

}  // namespace snirkel
