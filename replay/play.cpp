#include "replay/play.h"

#include "replay/events.h"
#include "replay/replayed_clock.h"
#include "replay/replayed_files.h"
#include "replay/watch.h"

namespace snirkel {

PlaybackOutcome PlayReplay(const Replay& replay, Session& session, HostClock& clock,
                           HostEvents& hostEvents) {
  ReplayedClock replayedClock(replay.clocks);
  ReplayedFiles replayedFiles(replay.failures);
  session.console.standInClock = &replayedClock;
  session.console.standInFiles = &replayedFiles;
  ReplayEvents events(replay, hostEvents);
  PlaybackWatch watch(session);
  HostLoop(watch, clock, events).Run();
  session.console.standInClock = nullptr;
  session.console.standInFiles = nullptr;
  // The whole run played when the game ended by itself or the replay's end ended it.
  const bool wholeRun = !watch.EndedFromOutside() || events.ReachedEnd();
  PlaybackOutcome outcome{watch.Summary(events.ReachedEnd(), !replay.exitCode),
                          replayedClock.Mismatch(wholeRun)};
  if (!outcome.mismatch) outcome.mismatch = replayedFiles.Mismatch(wholeRun);
  const bool gameEnded = !watch.EndedFromOutside();
  if (!outcome.mismatch && gameEnded &&
      (session.Passes() != replay.endPass ||
       session.ExitCode() != replay.exitCode.value_or(session.ExitCode()))) {
    outcome.mismatch =
        ReplayError{0, "the game ended at pass " + std::to_string(session.Passes()) +
                           " with exit code " + std::to_string(session.ExitCode()) +
                           ", the recorded run at pass " + std::to_string(replay.endPass)};
  }
  outcome.driveFailed = outcome.mismatch && replayedFiles.DriveFailed();
  return outcome;
}

}  // namespace snirkel
