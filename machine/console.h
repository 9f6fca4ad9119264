#pragma once

#include <cstdint>
#include <string_view>

#include "machine/clock_random.h"
#include "machine/host.h"
#include "machine/input.h"
#include "machine/input_watch.h"
#include "machine/music.h"
#include "machine/screen.h"

namespace snirkel {

// One pass of the game's busy loops, which is one PollKey, costs this much modelled time.
inline constexpr double kSecondsPerPass = 5e-6;

// The machine's services, which the game calls, over one host.
class Console {
 public:
  explicit Console(Host& host) : host_(host) {}

  Screen screen;
  KeyBuffer keys;
  // When set, what comes in is watched; the keys by whoever puts them into the buffer.
  InputWatch* watch = nullptr;
  // When set, the game reads this clock instead of the host's.
  StandInClock* standInClock = nullptr;
  // When set, the game's file calls ask these files before the host's.
  StandInFiles* standInFiles = nullptr;

  // One pass: never waits. The host loop feeds the keys in between passes.
  KeyText PollKey() {
    ++passes_;
    return keys.Pop();
  }

  void PlayTone(std::string_view music);
  float SecondsSinceMidnight() {
    const double seconds =
        standInClock ? standInClock->Read(passes_) : host_.SecondsSinceMidnight(*this);
    if (watch) watch->Clock(passes_, seconds);
    return ClockReading(seconds);
  }
  void Reseed(double x) { random_.Reseed(x); }
  float NextRandom() { return random_.NextRandom(); }

  // The console's share of ResetAll: sound stopped, music settings back to normal.
  void ResetSound();
  // Prints the error stop's lines at the cursor and reports the message.
  void PrintErrorStop(std::string_view message, std::uint16_t location);
  // Whether the game has stopped on an error (a file call that failed, an overflow).
  bool ErrorStopped() const { return errorStopped_; }
  void EndProgram() { ResetSound(); }

  std::uint64_t Passes() const { return passes_; }
  // Passes whose polls found the keyboard empty, counted in one go.
  void CountIdlePasses(std::uint64_t passes) { passes_ += passes; }

 private:
  Host& host_;
  RandomSource random_;
  MusicPlayer music_;
  std::uint64_t passes_ = 0;
  bool errorStopped_ = false;
};

}  // namespace snirkel
