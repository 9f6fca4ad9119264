#include "replay/play.h"

#include "replay/events.h"
#include "replay/replayed_clock.h"
#include "replay/watch.h"

namespace snirkel {
namespace {

// The exit code a game gives after its error stop.
constexpr int kErrorStopExit = 1;

}  // namespace

PlaybackOutcome PlayReplay(const Replay& replay, Session& session, HostClock& clock,
                           HostEvents& hostEvents) {
  ReplayedClock replayedClock(replay.clocks);
  session.console.standInClock = &replayedClock;
  ReplayEvents events(replay, hostEvents);
  PlaybackWatch watch(session);
  HostLoop(watch, clock, events).Run();
  session.console.standInClock = nullptr;
  // The whole run played when the game ended by itself or the replay's end ended it.
  const bool wholeRun = !watch.EndedFromOutside() || events.ReachedEnd();
  PlaybackOutcome outcome{watch.Summary(events.ReachedEnd(), !replay.exitCode),
                          replayedClock.Mismatch(wholeRun)};
  const bool gameEnded = !watch.EndedFromOutside();
  if (!outcome.mismatch && gameEnded &&
      (session.Passes() != replay.endPass ||
       session.ExitCode() != replay.exitCode.value_or(session.ExitCode()))) {
    outcome.mismatch =
        ReplayError{0, "the game ended at pass " + std::to_string(session.Passes()) +
                           " with exit code " + std::to_string(session.ExitCode()) +
                           ", the recorded run at pass " + std::to_string(replay.endPass)};
  }
  outcome.driveFailed =
      outcome.mismatch && session.console.ErrorStopped() && replay.exitCode != kErrorStopExit;
  return outcome;
}

}  // namespace snirkel
