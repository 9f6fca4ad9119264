// The real program in a real window: a private X server, keys typed with xdotool as a user
// types them, the window's pixels compared with screens built by the console's own services.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_screens.h"
#include "tests/window/desktop_session.h"
#include "tests/window/child_process.h"
#include "tests/window/screen_match.h"
#include "tests/window/virtual_display.h"
#include "tests/window/x_client.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 10s;
// How long a screen must hold after keys it has to ignore: the keys reach the program
// within a millisecond, so this is many times what a wrongly taken key needs to show.
constexpr auto kHoldTime = 300ms;

class RealWindow : public DesktopSession {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay(640, 480)); }

  ::testing::AssertionResult KeepsShowing(const Screen& expected) {
    const auto end = std::chrono::steady_clock::now() + kHoldTime;
    do {
      std::optional<Picture> shown = x_->Capture(window_);
      if (!shown) return ::testing::AssertionFailure() << "the window could not be read";
      const std::string differences = Differences(expected, *shown);
      if (!differences.empty()) return ::testing::AssertionFailure() << differences;
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return ::testing::AssertionSuccess();
  }
};

TEST_F(RealWindow, OpensOnTheYellowTitle) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(TitleScreen()));
}

TEST_F(RealWindow, TitleIgnoresOtherKeysAndEnterOpensTheMenu) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(TitleScreen()));
  // Digits last: were any key before them taken for Enter, a digit would then choose a
  // speed and the menu below would never show.
  Type({"a", "z", "space", "Escape", "Up", "Left", "Right", "Down", "KP_Up", "1", "5"});
  EXPECT_TRUE(KeepsShowing(TitleScreen()));
  Type({"Return"});
  EXPECT_TRUE(Shows(MenuScreen()));
}

TEST_F(RealWindow, FiveOnTheMenuShowsTheFirstLevelScreen) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(TitleScreen()));
  Type({"Return"});
  ASSERT_TRUE(Shows(MenuScreen()));
  Type({"5"});
  EXPECT_TRUE(Shows(LevelScreen(1)));
}

TEST_F(RealWindow, ClosingTheWindowEndsTheProgramWithCodeZero) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Shows(TitleScreen()));
  x_->RequestClose(window_);
  EXPECT_EQ(game_->WaitExit(kPatience), 0) << ReadFile(GameLog());
}

// A desktop room for twice the size, minus nothing: no window manager takes any of it.
class LargeDesktop : public RealWindow {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay(1400, 1000)); }
};

TEST_F(LargeDesktop, OpensAtTheLargestWholeScaleAndKeepsItCentredWhenResized) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_TRUE(Shows(TitleScreen(), {2, 0, 0}));
  // Too small for scale 2: back to scale 1, centred on black.
  EXPECT_EQ(RunToEnd({"/usr/bin/xdotool", "windowsize", std::to_string(window_), "1000", "700"},
                     {{"DISPLAY", display_->Name()}}, temp_.File("xdotool.log"), kPatience),
            0);
  EXPECT_TRUE(Shows(TitleScreen(), {1, 180, 110}));
  Type({"Return"});
  EXPECT_TRUE(Shows(MenuScreen(), {1, 180, 110}));
}

TEST(NoDisplay, TheProgramSaysWhyInOneLineAndFails) {
  TempDir temp;
  const std::string log = temp.File("game.log");
  const std::optional<int> code = RunToEnd({SNIRKEL_BINARY},
                                           {{"DISPLAY", std::nullopt},
                                            {"WAYLAND_DISPLAY", std::nullopt},
                                            {"SDL_VIDEODRIVER", std::nullopt},
                                            {"XDG_STATE_HOME", temp.File("state")}},
                                           log, kPatience);
  EXPECT_EQ(code, 1);
  const std::string said = ReadFile(log);
  EXPECT_EQ(said.rfind("snirkel: ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.back(), '\n') << said;
}

}  // namespace
}  // namespace snirkel::testing
