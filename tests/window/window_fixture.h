#pragma once

// The one fixture of the window tests: the real program on a private X server, played with
// keys as a user types them and judged by the pictures it shows and the files it writes.
//
// Each test has a folder of its own (temp_), removed after it, holding everything:
//   state/              XDG_STATE_HOME of every game the test starts; StateFolder() is the
//                       program's folder in it (set stateFolder_ for a program that keeps
//                       its state elsewhere, as under Wine), DriveFolder() its drive C:
//   gameN.log           what game N wrote on stdout and stderr (GameLog())
//   xvfb.log, wm.log, xdotool.log
// The state folder lives as long as the test, so what one game leaves (the window's place)
// the next one finds; the drive is taken away before each game unless the launch keeps it,
// so a checkpoint awaited is always the running game's.
//
// A test:
//   StartDisplay({.width = 1000, .height = 700})   Xvfb of that size and depth, optionally
//                                                   with a window manager (evilwm)
//   StartGame() or StartGame({.command = {"/usr/bin/wine", exe, "--flag"},
//                             .environment = {{"NAME", "value"}}})
//                                                   any program, arguments and environment;
//                                                   launch_ is what StartGame() starts
//   Type({"Return"}), StartTyping, ResizeWindow, MoveWindow   all through one Xdotool
//   Shows(screen), KeepsShowing(screen, time), Sees(judge)    all through one picture loop
//   ReachPlayfield(), StartPlaying("Right"), PlayFirstStep(...)   the one way into play
//   AwaitCheckpoint(), ReadStateFile("window.conf"), CloseGame(), LeftNothingBehind()
// Pictures are tests/support/picture.h's, placed in the window by at_ (scale and offset).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "machine/screen.h"
#include "tests/support/golden.h"
#include "tests/support/picture.h"
#include "tests/support/temp_dir.h"
#include "tests/window/child_process.h"
#include "tests/window/expected_screens.h"
#include "tests/window/minimiser.h"
#include "tests/window/virtual_display.h"
#include "tests/window/x_client.h"
#include "tests/window/xdotool.h"

namespace snirkel::testing {

// A picture is looked for up to this many steps on from the step the test last knew of.
inline constexpr int kStepsLooked = 16;

// Says what is wrong with a picture of the window; empty when it is the one awaited.
using Judge = std::function<std::string(const Picture&)>;

// Accepts the picture after any step from `first` on, for a snake that does not wait to be
// looked at.
Judge AtSomeStep(const std::function<Picture(int steps)>& screenAfter, int first,
                 const Placement& at);
// Steps made when the checkpoint with this head was written: it holds the head before the
// move, the start cell moved on by one cell per step.
int StepsAt(const GameState& state);

struct DisplayOptions {
  int width = Screen::kWidth;
  int height = Screen::kHeight;
  int depth = 24;
  bool windowManager = false;
};

struct Launch {
  // The program and its arguments.
  std::vector<std::string> command = {SNIRKEL_BINARY};
  // Over the fixture's own: DISPLAY, XDG_STATE_HOME, a silent audio driver.
  EnvironmentChanges environment = {};
  // The last game's drive, checkpoint file and all, rather than none.
  bool keepDrive = false;
  // Off for a program that must fail before it has a window.
  bool awaitWindow = true;
  std::string windowTitle = "Snirkel";
};

class WindowTest : public ::testing::Test {
 protected:
  static constexpr std::chrono::milliseconds kPatience{10'000};

  void StartDisplay(const DisplayOptions& options = {});
  // Without a display started, the program finds none.
  void StartGame() { StartGame(launch_); }
  void StartGame(const Launch& launch);
  // Ends the game as a window manager's close button does, and waits for its exit code.
  std::optional<int> CloseGame();

  void Type(const std::vector<std::string>& keys);
  // Types without waiting for xdotool, for a picture that lasts only a moment.
  std::unique_ptr<ChildProcess> StartTyping(const std::vector<std::string>& keys);
  void ResizeWindow(int width, int height);
  void MoveWindow(int x, int y);

  // A picture that lasts a single step is read with the game held still (SIGSTOP): a slow
  // build of the tests takes a good part of a step to read one.
  enum class Hold { kNo, kGameStill };
  ::testing::AssertionResult Sees(const Judge& judge, std::chrono::milliseconds timeout = kPatience,
                                  Hold hold = Hold::kNo);
  // The screen at at_, or at `at`.
  ::testing::AssertionResult Shows(const Picture& expected) { return Shows(expected, at_); }
  ::testing::AssertionResult Shows(const Picture& expected, Placement at);
  ::testing::AssertionResult Shows(const Screen& expected) { return Shows(PictureOf(expected)); }
  // Every picture for that long, as after keys the screen must ignore.
  ::testing::AssertionResult KeepsShowing(const Picture& expected, std::chrono::milliseconds time);

  // Title, speed 5 and the level screen, as far as the drawn playfield of level 1.
  void ReachPlayfield();
  // Then the first arrow key, until the first checkpoint says the snake is on its way.
  void StartPlaying(const std::string& arrow);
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

  std::string StateHome() const { return temp_.File("state"); }
  std::string StateFolder() const { return stateFolder_; }
  std::string DriveFolder() const { return StateFolder() + "/drive_c"; }
  std::string WindowsFolder() const { return DriveFolder() + "/Windows"; }
  std::string CheckpointFile() const { return WindowsFolder() + "/Stack.Dat"; }
  // A file of the state folder; empty when it is not there.
  std::string ReadStateFile(const std::string& name) const {
    return ReadFile(StateFolder() + "/" + name);
  }
  std::string GameLog() const { return temp_.File("game" + std::to_string(games_) + ".log"); }

  TempDir temp_;
  std::string stateFolder_ = StateHome() + "/snirkel";
  Launch launch_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<Minimiser> minimiser_;
  std::unique_ptr<Xdotool> xdotool_;
  std::unique_ptr<ChildProcess> game_;
  WindowId window_ = 0;
  // Where the window shows the screen; a test that resizes the window moves it.
  Placement at_;
  int games_ = 0;

 private:
  enum class Until { kRight, kWrong };
  ::testing::AssertionResult Watch(const Judge& judge, std::chrono::milliseconds time, Hold hold,
                                   Until until);
};

}  // namespace snirkel::testing
