/*
 * Runs the session for the host loop, gathers steps, foods and the highest level on the way, and
 * words them as one line. The routine that ended the game names the ending, unless the end came
 * from outside.
 */
#include "replay/watch.h"

#include <algorithm>

namespace snirkel {
namespace {

std::string GameEnding(Routine last, int exitCode) {
  // Exit codes from 128 up stand for signals: 143 reads as signal 15.
  if (exitCode >= 128) return "ended by signal " + std::to_string(exitCode - 128);
  switch (last) {
    case Routine::WaitWinEnter:
      return "won";
    case Routine::WaitGameOverEnter:
      return "game over";
    case Routine::StepRight:
      return "left at the right edge";
    case Routine::ErrorWaitKey:
      return "stopped with an error";
    default:
      return "ended";
  }
}

}  // namespace

void PlaybackWatch::RunRoutine() {
  // Taken before the run, which may move the session on to another routine.
  const Routine routine = session_.routine;
  switch (routine) {
    case Routine::StepRight:
    case Routine::StepLeft:
    case Routine::StepUp:
    case Routine::StepDown:
      ++steps_;
      break;
    case Routine::EatFood:
      ++foods_;
      break;
    default:
      break;
  }
  session_.RunRoutine();
  // A game over wipes the level with every other field; the highest seen is kept.
  level_ = std::max(level_, session_.game.g.level);
  if (session_.Ended()) last_ = routine;
}

void PlaybackWatch::End(int exitCode) {
  // Asked before the session is told to end, so that an ending the game reached by itself does not
  // count as outside.
  if (!session_.Ended()) endedFromOutside_ = true;
  session_.End(exitCode);
}

std::string PlaybackWatch::Summary(bool replayEnded, bool cutShort) const {
  const int exitCode = session_.ExitCode();
  std::string how = GameEnding(last_, exitCode);
  if (endedFromOutside_) {
    // Being cut short is asked first, so it wins over the replay's own end.
    how = cutShort      ? "the replay stops here (cut short)"
          : replayEnded ? "closed as recorded"
                        : "playback stopped";
  }
  return how + ": exit code " + std::to_string(exitCode) + ", " +
         std::to_string(session_.Passes()) + " passes, " + std::to_string(steps_) + " steps, " +
         std::to_string(foods_) + (foods_ == 1 ? " food" : " foods") + " eaten, level " +
         std::to_string(level_);
}

}  // namespace snirkel
