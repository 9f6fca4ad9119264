// The real program where the desktop is against it: a second copy on the same drive, and
// displays that cannot show it as it is.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/window/window_fixture.h"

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
  EXPECT_TRUE(Shows(TitleScreen())) << ReadFile(GameLog());
  Type({"Return"});
  EXPECT_TRUE(Shows(MenuScreen()));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

INSTANTIATE_TEST_SUITE_P(BitsAPixel, ShallowDisplay, ::testing::Values(16, 8));

}  // namespace
}  // namespace snirkel::testing
