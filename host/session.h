#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "game/game.h"
#include "host/host_loop.h"
#include "machine/checkpoint_store.h"
#include "machine/console.h"

namespace snirkel {

// One run of the program over one host: the console, the game and the trampoline; the
// machine that the host loop runs.
class Session : public Machine {
 public:
  Session(Host& host, std::string checkpointHostPath, DriveReach reach = DriveReach::Shared)
      : console(host),
        checkpoint(std::move(checkpointHostPath), &console, reach),
        game(console, checkpoint) {}

  // Runs one routine; false once the program has ended.
  bool RunNextRoutine() {
    if (routine == Routine::Ended) return false;
    routine = game.RunRoutine(routine);
    return routine != Routine::Ended;
  }
  // Runs to the end of the program and gives its exit code.
  int Run();
  // Runs until `done` holds after a routine, the program ends, or `passBudget` more
  // passes have gone by; true when `done` held.
  bool RunUntil(const std::function<bool(const Session&)>& done, std::uint64_t passBudget);
  // Runs `passes` passes (and the routines between), idle ones in one go; false once the
  // program has ended.
  bool RunPasses(std::uint64_t passes);
  // The same, every pass by itself: what one pass costs.
  bool RunPassesOneByOne(std::uint64_t passes);

  std::uint64_t Passes() const override { return console.Passes(); }
  Due NextDue() const override { return game.NextDue(routine); }
  bool InPlay() const override { return snirkel::InPlay(routine); }
  void RunRoutine() override { RunNextRoutine(); }
  void RunIdle(std::uint64_t passes) override { game.RunIdle(routine, passes); }
  void PushKey(KeyText key) override {
    if (console.watch) console.watch->Key(console.Passes(), key);
    console.keys.Push(key);
  }
  void End(int exitCode) override;

  bool Ended() const { return routine == Routine::Ended; }
  int ExitCode() const { return quitExitCode_ ? *quitExitCode_ : game.ExitCode(); }

  Console console;
  CheckpointStore checkpoint;
  Game game;
  Routine routine = Routine::ShowTitle;

 private:
  std::optional<int> quitExitCode_;
};

}  // namespace snirkel
