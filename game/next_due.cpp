#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/directions.h"
#include "game/game.h"

namespace snirkel {
namespace {

// Whether the routine polls the keyboard: the others take no pass and run at once.
bool Polls(Routine routine) {
  switch (routine) {
    case Routine::WaitTitleEnter:
    case Routine::WaitSpeedKey:
    case Routine::WaitLevelEnter:
    case Routine::AwaitFirstKey:
    case Routine::MainLoop:
    case Routine::WaitWinEnter:
    case Routine::WaitGameOverEnter:
    case Routine::ErrorPause:
    case Routine::ErrorWaitKey:
      return true;
    default:
      return false;
  }
}

}  // namespace

Due Game::NextDue(Routine routine) const {
  if (routine == Routine::Ended) return Due::Ended();
  if (!Polls(routine)) return Due::Now();
  if (con_.keys.Count() > 0) return Due::TakesKey();
  const std::uint64_t passes = con_.Passes();
  switch (routine) {
    case Routine::MainLoop: {
      // The step rule fires in the pass that takes idleCount past speedDelay. Without a
      // heading it never does, and idleCount counts on until it overflows.
      const std::int64_t last = DirectionNamed(g.heading) != nullptr
                                    ? std::max(g.speedDelay, g.idleCount)
                                    : std::numeric_limits<std::int32_t>::max();
      return Due::AtPass(passes + static_cast<std::uint64_t>(last - g.idleCount) + 1);
    }
    case Routine::ErrorPause:
      return Due::AtPass(std::max(passes + 1, pauseEndsAt_));
    default:
      return Due::OnInput();
  }
}

void Game::RunIdle(Routine routine, std::uint64_t passes) {
  if (passes == 0) return;
  // Each of these polls would have found the keyboard empty, and the routines that keep
  // the key keep that.
  switch (routine) {
    case Routine::MainLoop:
      g.idleCount += static_cast<std::int32_t>(passes);
      g.lastKey = {};
      break;
    case Routine::WaitSpeedKey:
    case Routine::AwaitFirstKey:
      g.lastKey = {};
      break;
    default:
      break;
  }
  con_.CountIdlePasses(passes);
}

}  // namespace snirkel
