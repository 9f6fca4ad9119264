/*
 * Steps the session until the game ends, a condition holds or a number of passes has gone by.
 */
#include "app/session.h"

namespace snirkel {

void Session::Quit() {
  // A closed window ends the program like EndProgram, from any screen.
  console.EndProgram();
  quitExitCode_ = console.QuitExitCode();
  routine = Routine::Ended;
}

int Session::Run() {
  while (StepOnce()) {
  }
  return ExitCode();
}

bool Session::RunUntil(const std::function<bool(const Session&)>& done,
                       std::uint64_t passBudget) {
  const std::uint64_t limit = console.Passes() + passBudget;
  while (console.Passes() < limit) {
    // The game has ended, so the condition gets one last look at the final state. With a budget of
    // 0 it is never asked.
    if (!StepOnce()) return done(*this);
    if (done(*this)) return true;
  }
  return false;
}

bool Session::RunPasses(std::uint64_t passes) {
  const std::uint64_t limit = console.Passes() + passes;
  while (console.Passes() < limit) {
    if (!StepOnce()) return false;
  }
  return true;
}

}  // namespace snirkel
