#include "host/session.h"

#include <algorithm>

namespace snirkel {

int Session::Run() {
  while (RunNextRoutine()) {
  }
  return ExitCode();
}

bool Session::RunUntil(const std::function<bool(const Session&)>& done, std::uint64_t passBudget) {
  const std::uint64_t limit = console.Passes() + passBudget;
  while (console.Passes() < limit) {
    // The routine that ended the program may also have met the condition, so it is asked once
    // more.
    if (!RunNextRoutine()) return done(*this);
    if (done(*this)) return true;
  }
  return false;
}

// A closed window or a signal ends the program like EndProgram, from any screen. The error
// stop's screen left so is still a failure: never reported as success.
void Session::End(int exitCode) {
  if (routine == Routine::Ended) return;
  console.EndProgram();
  quitExitCode_ = exitCode == 0 && console.ErrorStopped() ? 1 : exitCode;
  routine = Routine::Ended;
}

bool Session::RunPasses(std::uint64_t passes) {
  const std::uint64_t limit = console.Passes() + passes;
  while (console.Passes() < limit) {
    const Due due = NextDue();
    const std::uint64_t now = console.Passes();
    std::uint64_t idle = 0;
    if (due.kind == Due::Kind::kOnInput) idle = limit - now;
    // Stops one short of the due pass, which a routine must make itself: at pass 100, due at 150
    // with the limit at 200, 49 passes are idle.
    if (due.kind == Due::Kind::kAtPass) idle = std::min(limit, due.pass - 1) - now;
    if (idle > 0 && now < limit) {
      RunIdle(idle);
      continue;
    }
    if (!RunNextRoutine()) return false;
  }
  return true;
}

bool Session::RunPassesOneByOne(std::uint64_t passes) {
  const std::uint64_t limit = console.Passes() + passes;
  while (console.Passes() < limit) {
    if (!RunNextRoutine()) return false;
  }
  return true;
}

}  // namespace snirkel
