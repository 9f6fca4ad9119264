// The whole game as the autopilot plays it, and one pass of the main loop on its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

#include "files/scratch_folder.h"
#include "tests/players/autopilot/autopilot.h"
#include "tests/support/headless_game.h"

namespace snirkel {
namespace {

constexpr double kStartSeconds = 7 * 3600 + 15 * 60;
constexpr std::uint64_t kPassBudget = 1'000'000'000;

void BM_WholeGameAtTopSpeed(benchmark::State& state) {
  std::uint64_t passes = 0;
  std::uint64_t steps = 0;
  for (auto _ : state) {
    const ScratchFolder folder;
    HeadlessGame game(folder.File("Stack.Dat"), kStartSeconds);
    Autopilot pilot(game, '5');
    const AutopilotOutcome outcome = pilot.Play(kPassBudget);
    if (!outcome.won) {
      state.SkipWithError(outcome.failure.c_str());
      return;
    }
    passes += outcome.passes;
    steps += outcome.steps;
  }
  state.counters["passes"] =
      benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kAvgIterations);
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
  state.counters["passes_per_second"] =
      benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeGameAtTopSpeed)->Unit(benchmark::kMillisecond);

// One pass of the main loop as the host runs it: one trampoline step, one poll, the
// steering test, the step test. The step never comes.
void BM_MainLoopPass(benchmark::State& state) {
  const ScratchFolder folder;
  HeadlessGame game(folder.File("Stack.Dat"), kStartSeconds);
  for (KeyText key : {keys::kEnter, keys::Char('5'), keys::kEnter, keys::kRight}) game.Press(key);
  Session& session = game.session;
  if (!session.RunUntil([](const Session& s) { return s.routine == Routine::MainLoop; }, 100)) {
    state.SkipWithError("the main loop did not begin");
    return;
  }
  GameState& g = game.state();
  g.speedDelay = std::numeric_limits<std::int32_t>::max();
  // Room for 2^32 passes before the count would overflow.
  g.idleCount = std::numeric_limits<std::int32_t>::min();
  for (auto _ : state) session.RunNextRoutine();
  if (session.routine != Routine::MainLoop) state.SkipWithError("left the main loop");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MainLoopPass);

}  // namespace
}  // namespace snirkel
