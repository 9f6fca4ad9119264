// The real program where the desktop is against it: a second copy on the same drive, and
// displays that cannot show it as it is.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/golden.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using HostileDesktop = WindowTest;

// Every entry under `folder` with its size, time and contents: what a program touching
// nothing leaves unchanged.
std::string Snapshot(const std::string& folder) {
  std::string listing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    listing += entry.path().string();
    if (entry.is_regular_file()) {
      listing += " " + std::to_string(entry.file_size()) + " " +
                 std::to_string(entry.last_write_time().time_since_epoch().count()) + " " +
                 ReadFile(entry.path().string());
    }
    listing += "\n";
  }
  return listing;
}

TEST_F(HostileDesktop, ASecondCopyOnTheSameDriveSaysSoAndTouchesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(StartPlaying("Down"));
  // Held still, so that whatever changes in its folder is the second copy's doing.
  ASSERT_EQ(::kill(game_->Pid(), SIGSTOP), 0);
  const std::string before = Snapshot(StateFolder());
  const std::string log = temp_.File("second.log");
  const std::optional<int> code = RunToEnd({SNIRKEL_BINARY},
                                           {{"DISPLAY", display_->Name()},
                                            {"XDG_STATE_HOME", StateHome()},
                                            {"SDL_AUDIODRIVER", "dummy"}},
                                           log, kPatience);
  const std::string after = Snapshot(StateFolder());
  ASSERT_EQ(::kill(game_->Pid(), SIGCONT), 0);

  EXPECT_EQ(code, 1);
  const std::string said = ReadFile(log);
  EXPECT_EQ(said.rfind("snirkel: Snirkel is already running on drive C: in " + StateFolder(), 0),
            0u)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(after, before);

  const std::optional<GameState> now = AwaitCheckpoint();
  ASSERT_TRUE(now);
  EXPECT_TRUE(AwaitCheckpoint([&](const GameState& s) { return s.headY > now->headY; }))
      << "the first copy did not play on";
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

// Every colour exact up to the display's rounding at 16 bits a pixel; at 8, which SDL
// cannot draw on, one line that says so: never a game played unseen.
class ShallowDisplay : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShallowDisplay, ShowsTheSameColoursOrSaysItCannot) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay({.width = 800, .height = 600, .depth = GetParam()}));
  if (GetParam() == 8) {
    ASSERT_NO_FATAL_FAILURE(StartGame({.awaitWindow = false}));
    EXPECT_EQ(game_->WaitExit(kPatience), 1);
    const std::string said = ReadFile(GameLog());
    EXPECT_EQ(said.rfind("snirkel: the display cannot show the game: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(LeftNothingBehind());
    return;
  }
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(Golden("title"))) << ReadFile(GameLog());
  Type({"Return"});
  EXPECT_TRUE(Shows(Golden("menu")));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

INSTANTIATE_TEST_SUITE_P(BitsAPixel, ShallowDisplay, ::testing::Values(16, 8));

// The picture at half size: each pixel is the top-left one of its 2x2 square, as
// nearest-neighbour scaling takes it.
Picture HalfSize(const Picture& whole) {
  Picture half{whole.width / 2, whole.height / 2, {}};
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) half.colours.push_back(whole.At(2 * x, 2 * y));
  }
  return half;
}

Judge Exactly(const Picture& expected) {
  return [expected](const Picture& shown) -> std::string {
    if (shown.width != expected.width || shown.height != expected.height) {
      return "the window is " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    }
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (shown.At(x, y) != expected.At(x, y)) {
          return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is colour " +
                 std::to_string(shown.At(x, y)) + ", not " + std::to_string(expected.At(x, y));
        }
      }
    }
    return "";
  };
}

TEST_F(HostileDesktop, AScreenTooSmallForThePictureShowsItWholeAtHalfSize) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay({.width = 320, .height = 240}));
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Sees(Exactly(HalfSize(Golden("title")))));
  const std::optional<Geometry> where = x_->Where(window_);
  ASSERT_TRUE(where);
  EXPECT_EQ(where->x, 0);
  EXPECT_EQ(where->y, 0);
  Type({"Return"});
  EXPECT_TRUE(Sees(Exactly(HalfSize(Golden("menu")))));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

// Killed while the game waits for nothing but a key, and while it plays.
class DisplayGone : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DisplayGone, EndsTheGameInOneLineAndKeepsThePlace) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay({.width = 800, .height = 600}));
  ASSERT_NO_FATAL_FAILURE(StartGame());
  if (GetParam()) {
    ASSERT_NO_FATAL_FAILURE(StartPlaying("Down"));
  } else {
    ASSERT_TRUE(Shows(Golden("title")));
  }
  // The test's own connections go first: Xlib would end the test run with the server.
  x_.reset();
  minimiser_.reset();
  ASSERT_EQ(::kill(display_->ServerPid(), SIGKILL), 0);
  EXPECT_EQ(game_->WaitExit(kPatience), 1);
  const std::string said = ReadFile(GameLog());
  EXPECT_EQ(said, "snirkel: the display went away (the connection to the X server was lost)\n");
  // Where a display of that size puts the window: in its middle.
  EXPECT_EQ(ReadStateFile("window.conf"), "scale=1\nx=80\ny=60\n");
}

INSTANTIATE_TEST_SUITE_P(Game, DisplayGone, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InPlay" : "WaitingForAKey";
                         });

}  // namespace
}  // namespace snirkel::testing
