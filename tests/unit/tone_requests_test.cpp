// What the game asks of the speaker reaches the audio callback in order, and a tone the
// callback sees too late is dropped rather than played after its step.
#include "host/desktop/tone_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace snirkel {
namespace {

constexpr std::int64_t kMilli = 1'000'000;
constexpr int kRate = 48000;

// Whether a buffer of 10 ms rendered after the asks holds any sound.
bool Heard(SquareWave& wave) {
  std::vector<std::int16_t> out(kRate / 100);
  wave.Render(out.data(), static_cast<int>(out.size()));
  return std::any_of(out.begin(), out.end(), [](std::int16_t s) { return s != 0; });
}

TEST(ToneRequests, TheCallbackPlaysWhatWasAskedLastAndDropsALateTone) {
  struct Case {
    const char* what;
    std::function<void(ToneRequests&)> ask;  // at 0 ms
    std::int64_t seenAtNanos;
    bool heard;
    // What the take says, which the server's streams act on: they render a tune whole.
    ToneRequests::Taken taken;
  };
  const Tune tone = {{131.0, 0.05}};
  const auto start = [&](ToneRequests& r) {
    Tune t = tone;
    r.Start(t, 0);
  };
  const Case cases[] = {
      {"a tone seen on the next buffer", start, 11 * kMilli, true, {true, false, false}},
      {"a tone seen at the limit", start, ToneRequests::kLateNanos, true, {true, false, false}},
      {"a tone seen after a stalled server let go",
       start,
       ToneRequests::kLateNanos + 1,
       false,
       {false, true, false}},
      {"started then stopped before the callback looked",
       [&](ToneRequests& r) {
         start(r);
         r.Stop();
       },
       kMilli,
       false,
       {false, true, false}},
      {"stopped then started",
       [&](ToneRequests& r) {
         r.Stop();
         start(r);
       },
       kMilli,
       true,
       {true, false, false}},
      {"started while held",
       [&](ToneRequests& r) {
         r.Hold(true);
         start(r);
       },
       kMilli,
       false,
       {true, false, true}},
  };
  for (const Case& c : cases) {
    ToneRequests requests;
    SquareWave wave(kRate);
    c.ask(requests);
    const ToneRequests::Taken taken = requests.TakeInto(wave, c.seenAtNanos);
    EXPECT_EQ(Heard(wave), c.heard) << c.what;
    EXPECT_EQ(taken.started, c.taken.started) << c.what;
    EXPECT_EQ(taken.stopped, c.taken.stopped) << c.what;
    EXPECT_EQ(taken.held, c.taken.held) << c.what;
  }
}

TEST(ToneRequests, AHeldToneGoesOnWhenLetGoAndALateOneEndsTheToneBefore) {
  ToneRequests requests;
  SquareWave wave(kRate);
  Tune tone = {{131.0, 0.05}};
  requests.Start(tone, 0);
  requests.Hold(true);
  requests.TakeInto(wave, kMilli);
  EXPECT_FALSE(Heard(wave)) << "held";
  requests.Hold(false);
  requests.TakeInto(wave, 20 * kMilli);
  EXPECT_TRUE(Heard(wave)) << "let go: the same tone, with no new ask";

  Tune next = {{262.0, 0.05}};
  requests.Start(next, 30 * kMilli);
  requests.TakeInto(wave, 30 * kMilli + ToneRequests::kLateNanos + 1);
  Heard(wave);  // the fade-out
  EXPECT_FALSE(Heard(wave)) << "a late tone ends the one before as its start would have";
}

}  // namespace
}  // namespace snirkel
