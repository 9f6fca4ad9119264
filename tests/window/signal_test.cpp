// An end signal wakes the program at once. On the title the program sleeps until a key or
// the pads' look now and then; the wait itself, asleep with no time-out at all, wakes for the
// signal whichever thread the signal lands on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "files/end_signal.h"
#include "host/desktop/event_wait.h"
#include "host/desktop/signals.h"
#include "tests/window/fixture/window_fixture.h"

// The leak checker of an address-sanitizer build: what SDL's libraries keep until the
// process ends, as for the programs the tests start (third_party_leaks.supp).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

using EndSignal = WindowTest;

// The thread (/proc/PID/task/TID) is asleep in ppoll, as the window's wait sleeps.
bool AsleepInWait(const std::string& task) {
  return ReadFile(task + "/syscall").rfind(std::to_string(SYS_ppoll) + " ", 0) == 0;
}

bool AwaitAsleep(const std::string& task, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!AsleepInWait(task)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST_F(EndSignal, WakesTheSleepingTitleAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(Shows(Golden("title")));
    const std::string game = std::to_string(game_->Pid());
    ASSERT_TRUE(AwaitAsleep("/proc/" + game + "/task/" + game, kPatience)) << "never asleep";
    ASSERT_EQ(kill(game_->Pid(), signal), 0);
    EXPECT_EQ(game_->WaitExit(kPatience), 128 + signal) << ReadFile(GameLog());
    EXPECT_FALSE(game_->EndedBySignal());
    EXPECT_TRUE(LeftNothingBehind());
  }
}

TEST_F(EndSignal, WakesAWaitWithNoTimeOutWhicheverThreadTakesIt) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  setenv("DISPLAY", display_->Name().c_str(), 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("wait", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  // This process's own ends come back after, so that Ctrl-C still stops a run of the tests.
  struct sigaction before[3];
  const int ends[] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; i < 3; ++i) sigaction(ends[i], nullptr, &before[i]);
  CatchEndSignals();
  EventWait wait(window);
  std::atomic<pid_t> waiterTask = 0;
  std::atomic<int> wakes = 0;
  std::atomic<bool> ended = false;
  std::thread waiter([&] {
    // Taken elsewhere, the signal cannot cut the wait's sleep short itself.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    waiterTask = gettid();
    while (PendingEndSignal() == 0) {
      wait.Wait(std::nullopt);
      ++wakes;
    }
    ended = true;
  });
  while (waiterTask == 0) std::this_thread::yield();
  const std::string task = "/proc/self/task/" + std::to_string(waiterTask);
  // What the window system still had to say is taken, as the program takes it, until the
  // waiter sleeps.
  const auto end = std::chrono::steady_clock::now() + kPatience;
  bool asleep = false;
  int wakesBefore = 0;
  while (!asleep && std::chrono::steady_clock::now() < end) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    wakesBefore = wakes;
    std::this_thread::sleep_for(1ms);
    asleep = AsleepInWait(task) && wakes == wakesBefore;
  }
  ASSERT_TRUE(asleep) << "never asleep";
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  const auto woken = std::chrono::steady_clock::now() + kPatience;
  while (!ended && std::chrono::steady_clock::now() < woken) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(ended) << "asleep still";
  EXPECT_EQ(wakes, wakesBefore + 1) << "woken by something else too";
  EXPECT_EQ(PendingEndSignal(), SIGTERM);
  // Woken by the window system instead, so that the test can end.
  if (!ended) SDL_ShowWindow(window);
  waiter.join();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  for (int i = 0; i < 3; ++i) sigaction(ends[i], &before[i], nullptr);
}

}  // namespace
}  // namespace snirkel::testing
