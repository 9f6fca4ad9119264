#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game/checked.h"
#include "game/game_state.h"
#include "machine/checkpoint_store.h"
#include "machine/console.h"
#include "machine/due.h"
#include "machine/service_stop.h"

namespace snirkel {

// The game's routines hand control on and never return; each runs as one step of a
// trampoline and names the routine that comes next. A step polls the keyboard at most once.
enum class Routine : std::uint8_t {
  ShowTitle,
  WaitTitleEnter,
  ChooseSpeed,
  WaitSpeedKey,
  StartLevel,
  WaitLevelEnter,
  PlaceFood,
  DrawLevel,
  AwaitFirstKey,
  MainLoop,
  StepRight,
  StepLeft,
  StepUp,
  StepDown,
  AdvanceTail,
  EatFood,
  ShowWin,
  WaitWinEnter,
  ShowGameOver,
  WaitGameOverEnter,
  StopWithError,
  ErrorPause,
  ErrorWaitKey,
  Ended,
};

const char* RoutineName(Routine routine);

// Whether a level is being played, from its food placed to the snake's end: the eating
// tone may come at any step, so a host keeps its sound ready then.
bool InPlay(Routine routine);

class Game {
 public:
  Game(Console& console, CheckpointStore& checkpoint) : con_(console), checkpoint_(checkpoint) {}

  // Runs one routine and gives the next. A stopping service turns into the error stop.
  // The main loop's pass is by far the most common routine, so it is taken inline.
  Routine RunRoutine(Routine routine) {
    try {
      return routine == Routine::MainLoop ? MainLoop() : Dispatch(routine);
    } catch (const ServiceStop& stop) {
      return BeginErrorStop(stop.what(), stop.location());
    } catch (const EndSignalStop& end) {
      return EndProgram(128 + end.signal);
    }
  }

  int ExitCode() const { return exitCode_; }

  // When the game next needs a pass, `routine` being next: the host sleeps on it.
  Due NextDue(Routine routine) const;
  // Hands `routine` that many idle passes at once, as that many polls of an empty keyboard
  // would leave the game; only as many as NextDue leaves before its pass.
  void RunIdle(Routine routine, std::uint64_t passes);

  GameState g;

  // Ordinary routines that return to their caller.
  void CaptureBlocks(int x0, int y0, bool checkpointOrder);
  void DrawWalls(std::int32_t level);
  void Checkpoint();
  void ResetAll();
  // Chooses the food cell; false when the food area has no black cell left.
  bool PlaceFoodCell();
  std::optional<std::pair<std::int32_t, std::int32_t>> FirstBlackCell() const;

 private:
  Routine Dispatch(Routine routine);
  Routine ShowTitle();
  Routine WaitTitleEnter();
  Routine ChooseSpeed();
  Routine WaitSpeedKey();
  Routine ShowWin();
  Routine ShowGameOver();
  Routine WaitEnterThenEnd(Routine self);
  Routine StartLevel();
  Routine WaitLevelEnter();
  Routine DrawLevel();
  Routine AwaitFirstKey();
  Routine MainLoop();
  void Steer();
  Routine StepFor(const std::string& direction);
  Routine StepHead(std::int32_t dx, std::int32_t dy);
  Routine AdvanceTail();
  Routine EatFood();
  Routine EndProgram(int exitCode);
  Routine BeginErrorStop(const std::string& message, std::uint16_t location);
  Routine ErrorPause();
  Routine ErrorWaitKey();

  Console& con_;
  CheckpointStore& checkpoint_;
  std::string checkpointBytes_;
  std::uint64_t pauseEndsAt_ = 0;
  int exitCode_ = 0;
};

// One pass. Kept to a handful of instructions, and inline: only an extended key can steer,
// and the headings are compared only when a step is due. The step is in snake_step.cpp.
inline Routine Game::MainLoop() {
  Add(g.idleCount, 1);
  g.lastKey = con_.PollKey();
  if (g.lastKey.length == 2 && g.turnedThisStep == 0) Steer();
  if (g.idleCount > g.speedDelay) return StepFor(g.heading);
  return Routine::MainLoop;
}

}  // namespace snirkel
