// The real program in a real window: a private X server, keys typed with xdotool as a user
// types them, the window's pixels compared with the screens as they must look.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// How long a screen must hold after keys it has to ignore: the keys reach the program
// within a millisecond, so this is many times what a wrongly taken key needs to show.
constexpr auto kHoldTime = 300ms;

class RealWindow : public WindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay()); }
};

TEST_F(RealWindow, OpensOnTheYellowTitle) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(Golden("title")));
}

TEST_F(RealWindow, TitleIgnoresOtherKeysAndEnterOpensTheMenu) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(Golden("title")));
  // Digits last: were any key before them taken for Enter, a digit would then choose a
  // speed and the menu below would never show.
  Type({"a", "z", "space", "Escape", "Up", "Left", "Right", "Down", "KP_Up", "1", "5"});
  EXPECT_TRUE(KeepsShowing(Golden("title"), kHoldTime));
  Type({"Return"});
  EXPECT_TRUE(Shows(Golden("menu")));
}

TEST_F(RealWindow, FiveOnTheMenuShowsTheFirstLevelScreen) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(Golden("title")));
  Type({"Return"});
  ASSERT_TRUE(Shows(Golden("menu")));
  Type({"5"});
  EXPECT_TRUE(Shows(Golden("level-1")));
}

TEST_F(RealWindow, ClosingTheWindowEndsTheProgramWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(Golden("title")));
  x_->RequestClose(window_);
  EXPECT_EQ(game_->WaitExit(kPatience), 0) << ReadFile(GameLog());
}

// A desktop room for twice the size, minus nothing: no window manager takes any of it.
class LargeDesktop : public RealWindow {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay({.width = 1400, .height = 1000})); }
};

TEST_F(LargeDesktop, OpensAtTheLargestWholeScaleAndKeepsItCentredWhenResized) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(Golden("title"), {2, 0, 0}));
  // Too small for scale 2: back to scale 1, centred on black.
  ResizeWindow(1000, 700);
  EXPECT_TRUE(Shows(Golden("title"), {1, 180, 110}));
  Type({"Return"});
  EXPECT_TRUE(Shows(Golden("menu"), {1, 180, 110}));
}

using NoDisplay = WindowTest;

TEST_F(NoDisplay, TheProgramSaysWhyInOneLineAndFails) {
  ASSERT_NO_FATAL_FAILURE(StartGame({.awaitWindow = false}));
  EXPECT_EQ(game_->WaitExit(kPatience), 1);
  const std::string said = ReadFile(GameLog());
  EXPECT_EQ(said.rfind("snirkel: ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.back(), '\n') << said;
}

}  // namespace
}  // namespace snirkel::testing
