// The speaker sleeps between tones: its device closed, no audio thread, and it wakes for
// the next tone and for a held tone let go.
#include "host/desktop/tone_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace snirkel {
namespace {

using namespace std::chrono_literals;

std::ptrdiff_t Threads() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                       std::filesystem::directory_iterator());
}

TEST(ToneOutput, SleepsBetweenTonesAndWakesForTheNext) {
  // SDL's dummy device calls back in real time, with no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string reason;
  std::unique_ptr<ToneOutput> speaker = ToneOutput::Open(reason);
  ASSERT_TRUE(speaker) << reason;
  const std::ptrdiff_t awake = Threads();
  const Tune tone = {{131.0, 0.05}, {0.0, 0.01}};

  speaker->Rest();
  EXPECT_TRUE(speaker->Resting()) << "silent from the start";
  EXPECT_EQ(Threads(), awake - 1) << "the audio thread is gone";

  speaker->Start(tone);
  EXPECT_FALSE(speaker->Resting());
  speaker->Rest();
  EXPECT_FALSE(speaker->Resting()) << "a tone that sounds keeps it awake";
  std::this_thread::sleep_for(200ms);
  speaker->Rest();
  EXPECT_TRUE(speaker->Resting()) << "the tone is over";

  // Held halfway, asleep while held, and awake again to play the rest when let go.
  speaker->Start(tone);
  std::this_thread::sleep_for(20ms);
  speaker->Hold(true);
  std::this_thread::sleep_for(50ms);
  speaker->Rest();
  EXPECT_TRUE(speaker->Resting()) << "held and faded out";
  speaker->Hold(false);
  EXPECT_FALSE(speaker->Resting()) << "let go with some of the tone left";
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace snirkel
