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
    // The window goes as soon as the program has woken; the exit itself may take longer
    // under a sanitizer, which checks the whole memory then.
    while (x_->Where(window_) && std::chrono::steady_clock::now() - sent < kPatience) {
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 300ms);
    EXPECT_EQ(game_->WaitExit(kPatience), 128 + signal) << ReadFile(GameLog());
    EXPECT_FALSE(game_->EndedBySignal());
  }
}

}  // namespace
}  // namespace snirkel::testing
