#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "game/game_state.h"
#include "tests/window/child_process.h"
#include "tests/window/desktop_session.h"
#include "tests/window/expected_screens.h"
#include "tests/window/minimiser.h"
#include "tests/window/screen_match.h"
#include "tests/window/x_client.h"

namespace snirkel::testing {

// A picture is looked for up to this many steps on from the step the test last knew of.
inline constexpr int kStepsLooked = 16;

// Says what is wrong with a picture of the window; empty when it is the one awaited.
using Judge = std::function<std::string(const Picture&)>;

// The real program played in its window as a player plays it: pictures awaited while the
// snake moves, the checkpoint file read from the mapped drive, each game on a drive of its
// own.
class GameWindow : public DesktopSession {
 protected:
  void StartDisplay(int width = Screen::kWidth, int height = Screen::kHeight);
  void StartGame();

  // Types without waiting for xdotool, for a picture that lasts only a moment.
  std::unique_ptr<ChildProcess> StartTyping(const std::vector<std::string>& keys);

  // A picture that lasts a single step is read with the game held still (SIGSTOP): a slow
  // build of the tests takes a good part of a step to read one.
  enum class Hold { kNo, kGameStill };
  ::testing::AssertionResult Sees(const Judge& judge, std::chrono::milliseconds timeout = kPatience,
                                  Hold hold = Hold::kNo);

  // Title, speed 5 and the level screen, as far as the drawn playfield of level 1.
  void ReachPlayfield();
  // Then the first arrow key, whose picture is checked; gives the food it shows. When the
  // snake had stepped on before the picture could be read, as on a busy machine, `missed`
  // says how the first picture after the key differed from the first move.
  void PlayFirstMove(const std::string& arrow, Cell& food, std::optional<std::string>& missed);

  struct Playing {
    Cell food;
    GameState checkpoint;  // of the first step
  };
  // A new game played as far as its first step. Started again while the food lies where
  // the test means to steer (the clock places it, and a snake that eats no longer looks
  // the way the test expects), or when the first move went by unseen.
  void PlayFirstStep(const std::string& arrow, const std::function<bool(Cell)>& inTheWay,
                     Playing& playing);

  // The sixteen fields of the checkpoint file, once `wanted` holds for them.
  std::optional<GameState> AwaitCheckpoint(
      const std::function<bool(const GameState&)>& wanted = [](const GameState&) { return true; },
      std::chrono::milliseconds timeout = kPatience);
  // Waits for the next checkpoint and takes the drive's Windows folder away right after it,
  // so that the next step, not this one, finds it gone.
  void RemoveWindowsFolderBetweenSteps();

  // The window has gone from the display and no process the game started is left.
  ::testing::AssertionResult LeftNothingBehind();

  std::string StateHome() const { return temp_.File("state" + std::to_string(games_)); }
  std::string WindowsFolder() const { return StateHome() + "/snirkel/drive_c/Windows"; }
  std::string CheckpointFile() const { return WindowsFolder() + "/Stack.Dat"; }

  std::unique_ptr<Minimiser> minimiser_;
  // Where the window shows the screen; a test that resizes the window moves it.
  Placement at_;
};

}  // namespace snirkel::testing
