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

  // The checkpoint once a step on from `from`'s, for the steps the snake has made.
  std::optional<GameState> NextStep(const GameState& from) {
    return AwaitCheckpoint([&](const GameState& s) { return StepsAt(s) != StepsAt(from); });
  }

  // No step comes while the checkpoint file stays as it is. Only a stretch of time can
  // show that none comes; the steps due in it are what make it long enough.
  ::testing::AssertionResult CheckpointStaysFor(std::chrono::milliseconds time) {
    const std::string before = ReadFile(CheckpointFile());
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      if (ReadFile(CheckpointFile()) != before) return ::testing::AssertionFailure();
      std::this_thread::sleep_for(2ms);
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Focus, LosingItStopsTheStepsAndGettingItBackGoesOn) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(StartPlaying("Down"));
  // Never focused, as with no window manager: it plays.
  const std::optional<GameState> first = AwaitCheckpoint();
  ASSERT_TRUE(first);
  ASSERT_TRUE(NextStep(*first)) << "no step while never focused";
  ASSERT_NO_FATAL_FAILURE(LoseFocus());
  const std::optional<GameState> away = AwaitCheckpoint();
  ASSERT_TRUE(away);
  EXPECT_TRUE(CheckpointStaysFor(kSteps)) << "a step ran while the window was away";
  x_->Focus(window_);
  EXPECT_TRUE(x_->WaitForWindow("Snirkel", kPatience));
  // Polled far more often than steps come: a game that made up for the time away would
  // show several steps at once.
  const std::optional<GameState> back = NextStep(*away);
  ASSERT_TRUE(back) << "no step once the focus was back";
  EXPECT_EQ(StepsAt(*back), StepsAt(*away) + 1) << "it did not go on from where it stopped";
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
