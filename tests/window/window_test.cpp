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

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay(640, 480)); }

  void StartDisplay(int width, int height) {
    std::string error;
    display_ = std::make_unique<VirtualDisplay>(temp_.File("xvfb.log"), error, width, height);
    ASSERT_FALSE(display_->Name().empty()) << error;
    x_ = std::make_unique<XClient>(display_->Name());
    ASSERT_TRUE(x_->Connected()) << "cannot connect to " << display_->Name();
  }

  void StartGame() {
    game_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{SNIRKEL_BINARY},
                                       EnvironmentChanges{{"DISPLAY", display_->Name()},
                                                          {"XDG_STATE_HOME", temp_.File("state")},
                                                          {"SDL_AUDIODRIVER", "dummy"},
                                                          {"SDL_VIDEODRIVER", std::nullopt},
                                                          {"WAYLAND_DISPLAY", std::nullopt}},
                                       GameLog());
    ASSERT_TRUE(game_->Started());
    std::optional<WindowId> window = x_->WaitForWindow("Snirkel", kPatience);
    ASSERT_TRUE(window) << "no window came up; the program said:\n" << ReadFile(GameLog());
    window_ = *window;
  }

  void Type(const std::vector<std::string>& keys) {
    std::vector<std::string> command = {"/usr/bin/xdotool", "key", "--window",
                                        std::to_string(window_)};
    command.insert(command.end(), keys.begin(), keys.end());
    EXPECT_EQ(
        RunToEnd(command, {{"DISPLAY", display_->Name()}}, temp_.File("xdotool.log"), kPatience), 0)
        << ReadFile(temp_.File("xdotool.log"));
  }

  // Waits for the window to show `expected`; on a timeout, says where it still differs.
  ::testing::AssertionResult Shows(const Screen& expected, Placement at = {}) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    std::string differences = "the window could not be read";
    do {
      if (std::optional<Picture> shown = x_->Capture(window_)) {
        differences = Differences(expected, *shown, at);
        if (differences.empty()) return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return ::testing::AssertionFailure() << differences;
  }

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

  std::string GameLog() const { return temp_.File("game.log"); }

  TempDir temp_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<ChildProcess> game_;
  WindowId window_ = 0;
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
