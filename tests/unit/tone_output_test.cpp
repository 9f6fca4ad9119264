// The speaker keeps its device while tones may come and sleeps after a quiet spell, its
// thread and SDL's audio thread gone; a tone or a held tone let go wakes it. Nothing the
// game asks of it waits for the device.
#include "console/sdl/tone_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>

namespace snirkel {
namespace {

using namespace std::chrono_literals;

std::ptrdiff_t Threads() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                       std::filesystem::directory_iterator());
}

// Waits for `done`, asking `meanwhile` between looks; false after the patience.
bool Await(
    const std::function<bool()>& done, const std::function<void()>& meanwhile = [] {}) {
  const auto patience = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > patience) return false;
    meanwhile();
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(ToneOutput, OpensAheadKeepsItsDeviceInPlayAndSleepsAfterAQuietSpell) {
  // SDL's dummy device calls back in real time, with no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::ptrdiff_t before = Threads();
  const auto quiet = std::chrono::milliseconds(150);
  ToneOutput::Timing timing;
  timing.quietNanos = std::chrono::nanoseconds(quiet).count();
  {
    ToneOutput speaker(timing);
    ASSERT_TRUE(Await([&] { return speaker.DeviceOpen(); })) << "opened at the start";
    ASSERT_TRUE(Await([&] { return !speaker.DeviceOpen(); })) << "closed on the title";
    EXPECT_TRUE(Await([&] { return Threads() == before + 1; })) << "only its own thread is left";

    // In play the game expects tones at every wait: the device is opened and stays.
    speaker.Expect();
    ASSERT_TRUE(Await([&] { return speaker.DeviceOpen(); }, [&] { speaker.Expect(); }));
    const auto end = std::chrono::steady_clock::now() + 3 * quiet;
    while (std::chrono::steady_clock::now() < end) {
      speaker.Expect();
      ASSERT_TRUE(speaker.DeviceOpen()) << "closed in play";
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(Await([&] { return !speaker.DeviceOpen(); }));

    // A tone on its own wakes it, and so does a held tone let go.
    speaker.Start({{131.0, 0.05}});
    EXPECT_TRUE(Await([&] { return speaker.DeviceOpen(); })) << "woken by a tone";
    speaker.Hold(true);
    ASSERT_TRUE(Await([&] { return !speaker.DeviceOpen(); })) << "held: a quiet spell";
    speaker.Hold(false);
    EXPECT_TRUE(Await([&] { return speaker.DeviceOpen(); })) << "let go";
  }
  EXPECT_TRUE(Await([&] { return Threads() == before; })) << "every thread ended with it";
  EXPECT_FALSE(ToneOutput::AudioLeftOpen());
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace snirkel
