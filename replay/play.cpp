#include "replay/play.h"

namespace snirkel {

ReplayPlayback::ReplayPlayback(const Replay& replay, Session& session, HostClock& clock,
                               HostEvents& hostEvents)
    : replay_(replay),
      session_(session),
      clock_(replay.clocks),
      files_(replay.failures),
      events_(replay, hostEvents),
      watch_(session),
      loop_(watch_, clock, events_) {
  // The console gets bare pointers to members of this object, so the destructor takes them back
  // before the members are gone.
  session.console.standInClock = &clock_;
  session.console.standInFiles = &files_;
}

ReplayPlayback::~ReplayPlayback() {
  session_.console.standInClock = nullptr;
  session_.console.standInFiles = nullptr;
}

std::optional<ReplayError> ReplayPlayback::MismatchSoFar() const {
  // With false, records the game has not reached yet are no mismatch.
  std::optional<ReplayError> mismatch = clock_.Mismatch(false);
  return mismatch ? mismatch : files_.Mismatch(false);
}

PlaybackOutcome ReplayPlayback::Outcome() const {
  // The whole run played when the game ended by itself or the replay's end ended it.
  const bool wholeRun = !watch_.EndedFromOutside() || events_.ReachedEnd();
  PlaybackOutcome outcome{watch_.Summary(events_.ReachedEnd(), !replay_.exitCode),
                          clock_.Mismatch(wholeRun)};
  if (!outcome.mismatch) outcome.mismatch = files_.Mismatch(wholeRun);
  const bool gameEnded = !watch_.EndedFromOutside();
  // Only a game that ended by itself is held to the recorded end. Without a recorded exit code the
  // session's own is compared with itself, which leaves the pass to decide.
  if (!outcome.mismatch && gameEnded &&
      (session_.Passes() != replay_.endPass ||
       session_.ExitCode() != replay_.exitCode.value_or(session_.ExitCode()))) {
    outcome.mismatch =
        ReplayError{0, "the game ended at pass " + std::to_string(session_.Passes()) +
                           " with exit code " + std::to_string(session_.ExitCode()) +
                           ", the recorded run at pass " + std::to_string(replay_.endPass)};
  }
  outcome.driveFailed = outcome.mismatch && files_.DriveFailed();
  return outcome;
}

PlaybackOutcome PlayReplay(const Replay& replay, Session& session, HostClock& clock,
                           HostEvents& hostEvents) {
  ReplayPlayback playback(replay, session, clock, hostEvents);
  playback.Loop().Run();
  return playback.Outcome();
}

}  // namespace snirkel
