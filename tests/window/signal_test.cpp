// An end signal wakes the program at once: sent to a program asleep on the title, with no
// time-out to wake it, it ends the program with 128 plus the signal's number.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/window/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

using EndSignal = WindowTest;

TEST_F(EndSignal, WakesTheSleepingTitleAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(Shows(Golden("title")));
    std::this_thread::sleep_for(1s);  // long asleep
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(game_->Pid(), signal), 0);
    EXPECT_EQ(game_->WaitExit(kPatience), 128 + signal) << ReadFile(GameLog());
    // Ending takes the window down and the audio device; waking takes nothing.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 300ms);
    EXPECT_FALSE(game_->EndedBySignal());
  }
}

}  // namespace
}  // namespace snirkel::testing
