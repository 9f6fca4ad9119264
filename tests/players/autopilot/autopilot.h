#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/players/autopilot/field.h"
#include "tests/players/autopilot/sight.h"
#include "tests/players/autopilot/snake.h"
#include "tests/support/headless_game.h"

namespace snirkel {

// How a game played by the autopilot went.
struct AutopilotOutcome {
  bool won = false;
  // Why it stopped short of the win screen; empty when it won.
  std::string failure;
  // The numbers read off the level screens, in order.
  std::vector<int> levelsSeen;
  std::uint64_t passes = 0;
  std::uint64_t steps = 0;
  int foodsEaten = 0;
  int exitCode = -1;
};

// Plays as a player would: it reads only the screen and presses only keys. It knows the
// head and the heading from what it pressed itself, and when the snake steps from the
// speed it picked: a step every speedDelay + 1 passes.
class Autopilot {
 public:
  // Speeds "2" to "5"; at "1" every pass is a step and no key could come in between.
  explicit Autopilot(HeadlessGame& game, char speedKey = '5');

  // Called at each text screen the autopilot answers, before its key goes in.
  std::function<void(const autopilot::Sight&, const Screen&)> onScreen;

  // Plays from the start of the program until it ends or `passBudget` passes have gone
  // by. A lost game still ends the program, with Enter on the game-over screen.
  AutopilotOutcome Play(std::uint64_t passBudget);

 private:
  // Reads the playfield before a step and gives the arrow to press for it, if the heading
  // should change; the heading is taken as changed.
  std::optional<KeyText> Decide();
  void Answer(const autopilot::Sight& sight, KeyText key);
  void PlayLevel();
  bool RunPasses(std::uint64_t passes);
  void Fail(const std::string& why);
  std::string Where() const;

  HeadlessGame& game_;
  KeyText speedKey_;
  std::uint64_t passesPerStep_ = 0;
  autopilot::ScreenReader reader_;
  std::uint64_t passLimit_ = 0;
  AutopilotOutcome outcome_;

  autopilot::Snake snake_;
  autopilot::Heading heading_ = autopilot::Heading::Right;
  // What the coming step will do, as decided before it.
  struct {
    bool eats = false;
    bool tailWaits = false;
  } coming_;
  bool turnAfterEating_ = false;
  int stepsWithoutFood_ = 0;
};

}  // namespace snirkel
