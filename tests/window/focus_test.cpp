// Focus: a window that loses the keyboard focus stops the modelled machine, says so in its
// title, and goes on where it was when the focus comes back; the end still comes at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// Several steps of speed 5, which come every 100 ms.
constexpr auto kSteps = 500ms;

class Focus : public WindowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay()); }

  // Focus given to the window and then to the desktop: a focus change SDL believes.
  void LoseFocus() {
    x_->Focus(window_);
    std::this_thread::sleep_for(300ms);
    x_->Focus(0);
    ASSERT_TRUE(x_->WaitForWindow("Snirkel - paused", kPatience)) << ReadFile(GameLog());
  }

  // The checkpoint file as it is after `wait`, and whether it changed meanwhile.
  bool CheckpointChangesWithin(std::chrono::milliseconds wait) {
    const std::string before = ReadFile(CheckpointFile());
    std::this_thread::sleep_for(wait);
    return ReadFile(CheckpointFile()) != before;
  }
};

TEST_F(Focus, LosingItStopsTheStepsAndGettingItBackGoesOn) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(StartPlaying("Down"));
  // Never focused, as with no window manager: it plays.
  EXPECT_TRUE(CheckpointChangesWithin(kSteps));
  ASSERT_NO_FATAL_FAILURE(LoseFocus());
  EXPECT_FALSE(CheckpointChangesWithin(kSteps)) << "a step ran while the window was away";
  x_->Focus(window_);
  EXPECT_TRUE(x_->WaitForWindow("Snirkel", kPatience));
  EXPECT_TRUE(CheckpointChangesWithin(kSteps));
  EXPECT_EQ(CloseGame(), 0) << ReadFile(GameLog());
}

TEST_F(Focus, WhilePausedClosingOrASignalEndsTheProgramAtOnce) {
  struct End {
    const char* what;
    int signal;  // 0: the window's close button
    int exitCode;
  };
  const End ends[] = {{"close button", 0, 0}, {"SIGTERM", SIGTERM, 128 + SIGTERM}};
  for (const End& end : ends) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(LoseFocus());
    if (end.signal != 0) {
      kill(game_->Pid(), end.signal);
    } else {
      x_->RequestClose(window_);
    }
    EXPECT_EQ(game_->WaitExit(kPatience), end.exitCode) << end.what << "\n" << ReadFile(GameLog());
  }
}

}  // namespace
}  // namespace snirkel::testing
