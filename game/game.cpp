/*
 * Steps the game from routine to routine: Dispatch runs the method for the current routine, or
 * settles the case itself, and gives back the one to run next. The ways to stop are here too.
 * EndProgram stores the exit code and gives Ended, while BeginErrorStop prints a failure and leads
 * through StopWithError, ErrorPause and ErrorWaitKey to the same EndProgram. No step blocks, so
 * the pause keeps its end in pauseEndsAt_ from one step to the next.
 */
#include "game/game.h"

#include "machine/service_stop.h"

namespace snirkel {

const char* RoutineName(Routine routine) {
  switch (routine) {
    // clang-format off
    case Routine::ShowTitle: return "ShowTitle";
    case Routine::WaitTitleEnter: return "WaitTitleEnter";
    case Routine::ChooseSpeed: return "ChooseSpeed";
    case Routine::WaitSpeedKey: return "WaitSpeedKey";
    case Routine::StartLevel: return "StartLevel";
    case Routine::WaitLevelEnter: return "WaitLevelEnter";
    case Routine::PlaceFood: return "PlaceFood";
    case Routine::DrawLevel: return "DrawLevel";
    case Routine::AwaitFirstKey: return "AwaitFirstKey";
    case Routine::MainLoop: return "MainLoop";
    case Routine::StepRight: return "StepRight";
    case Routine::StepLeft: return "StepLeft";
    case Routine::StepUp: return "StepUp";
    case Routine::StepDown: return "StepDown";
    case Routine::AdvanceTail: return "AdvanceTail";
    case Routine::EatFood: return "EatFood";
    case Routine::ShowWin: return "ShowWin";
    case Routine::WaitWinEnter: return "WaitWinEnter";
    case Routine::ShowGameOver: return "ShowGameOver";
    case Routine::WaitGameOverEnter: return "WaitGameOverEnter";
    case Routine::StopWithError: return "StopWithError";
    case Routine::ErrorPause: return "ErrorPause";
    case Routine::ErrorWaitKey: return "ErrorWaitKey";
    case Routine::Ended: return "Ended";
      // clang-format on
  }
  // Reached only by a value outside the enum. With no default label above, a compiler can warn
  // when a new routine has no name.
  return "?";
}

bool InPlay(Routine routine) {
  switch (routine) {
    case Routine::PlaceFood:
    case Routine::DrawLevel:
    case Routine::AwaitFirstKey:
    case Routine::MainLoop:
    case Routine::StepRight:
    case Routine::StepLeft:
    case Routine::StepUp:
    case Routine::StepDown:
    case Routine::AdvanceTail:
    case Routine::EatFood:
      return true;
    // The level number's screen and its wait count as out of play, and so does a new routine until
    // it is listed above.
    default:
      return false;
  }
}

Routine Game::Dispatch(Routine routine) {
  switch (routine) {
    // clang-format off
    case Routine::MainLoop: return MainLoop();
    case Routine::ShowTitle: return ShowTitle();
    case Routine::WaitTitleEnter: return WaitTitleEnter();
    case Routine::ChooseSpeed: return ChooseSpeed();
    case Routine::WaitSpeedKey: return WaitSpeedKey();
    case Routine::StartLevel: return StartLevel();
    case Routine::WaitLevelEnter: return WaitLevelEnter();
    case Routine::PlaceFood:
      // At a level start the screen is still black, so a cell is always found.
      PlaceFoodCell();
      return Routine::DrawLevel;
    case Routine::DrawLevel: return DrawLevel();
    case Routine::AwaitFirstKey: return AwaitFirstKey();
    case Routine::StepRight:
      // The head would run off the screen's right edge: the program just ends.
      if (g.headX > 618) return EndProgram(0);
      return StepHead(kCell, 0);
    case Routine::StepLeft: return StepHead(-kCell, 0);
    // y grows downwards, so up is the negative step.
    case Routine::StepUp: return StepHead(0, -kCell);
    case Routine::StepDown: return StepHead(0, kCell);
    case Routine::AdvanceTail: return AdvanceTail();
    case Routine::EatFood: return EatFood();
    case Routine::ShowWin: return ShowWin();
    case Routine::ShowGameOver: return ShowGameOver();
    // Both waits share one method, which is told its own routine so that it can name it again
    // until Enter comes.
    case Routine::WaitWinEnter:
    case Routine::WaitGameOverEnter: return WaitEnterThenEnd(routine);
    case Routine::StopWithError: return Routine::ErrorPause;
    case Routine::ErrorPause: return ErrorPause();
    case Routine::ErrorWaitKey: return ErrorWaitKey();
    case Routine::Ended: return Routine::Ended;
      // clang-format on
  }
  return Routine::Ended;
}

void Game::ResetAll() {
  // Files are never left open between calls, so closing them has nothing to do here.
  con_.ResetSound();
  // The level, the headings and the captured blocks all go back to their defaults; exitCode_ and
  // pauseEndsAt_ lie outside g and stay.
  g = GameState{};
}

Routine Game::EndProgram(int exitCode) {
  con_.EndProgram();
  exitCode_ = exitCode;
  return Routine::Ended;
}

// How long the error stop lets keys typed before it go by, in passes (0.1 s).
constexpr std::uint64_t kErrorPausePasses = 20000;

Routine Game::BeginErrorStop(const std::string& message, std::uint16_t location) {
  con_.PrintErrorStop(message, location);
  con_.ResetSound();
  // Counted in passes, not in clock time: a stop at pass 5000 pauses until pass 25000.
  pauseEndsAt_ = con_.Passes() + kErrorPausePasses;
  return Routine::StopWithError;
}

Routine Game::ErrorPause() {
  // The key is dropped; the poll is made to take it from the buffer and to use up a pass.
  con_.PollKey();
  if (con_.Passes() < pauseEndsAt_) return Routine::ErrorPause;
  // A poll takes one key at most, so some may be left, and ErrorWaitKey would take the first as
  // its answer.
  con_.keys.Clear();
  return Routine::ErrorWaitKey;
}

Routine Game::ErrorWaitKey() {
  if (con_.PollKey().Empty()) return Routine::ErrorWaitKey;
  con_.screen.NewLine();
  // A failure ends with a failing exit code, never as success.
  return EndProgram(1);
}

}  // namespace snirkel
