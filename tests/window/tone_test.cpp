// The speaker as a listener hears it: a small program plays a music string on the real
// machine, SDL's disk audio driver records the samples, and the tone is measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// The format the machine asks SDL for; the disk driver writes it unchanged.
constexpr double kSampleRate = 48000;
constexpr double kFullScale = 32767;
// How long o1L20C sounds when nothing stops it: 7/8 of a 1/20 note at tempo 120.
constexpr double kWholeNote = 0.0875;

struct Measured {
  double peak = 0;      // of full scale
  double sounding = 0;  // seconds between the half-amplitude points
  double frequency = 0;
  double fadeIn = 0;  // seconds from the first sound to 90% of the peak
  double fadeOut = 0;
  bool silentAfter = true;
};

std::optional<Measured> Measure(const std::vector<std::int16_t>& samples) {
  Measured m;
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  if (peak == 0) return std::nullopt;
  m.peak = peak / kFullScale;
  auto loud = [&](double fraction) {
    return
        [&, fraction](std::int16_t s) { return std::abs(static_cast<int>(s)) >= fraction * peak; };
  };
  const auto begin = samples.begin();
  const auto firstHalf = std::find_if(begin, samples.end(), loud(0.5));
  const auto lastHalf = std::find_if(samples.rbegin(), samples.rend(), loud(0.5)).base() - 1;
  m.sounding = static_cast<double>(lastHalf - firstHalf + 1) / kSampleRate;
  const auto firstSound = std::find_if(begin, samples.end(), loud(0.001));
  const auto firstFull = std::find_if(begin, samples.end(), loud(0.9));
  const auto lastFull = std::find_if(samples.rbegin(), samples.rend(), loud(0.9)).base() - 1;
  const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), loud(0.001)).base() - 1;
  m.fadeIn = static_cast<double>(firstFull - firstSound) / kSampleRate;
  m.fadeOut = static_cast<double>(lastSound - lastFull) / kSampleRate;
  // Whole periods between the first and the last rising edge.
  std::vector<std::ptrdiff_t> rises;
  for (auto it = firstHalf + 1; it <= lastHalf; ++it) {
    if (*(it - 1) < 0 && *it >= 0) rises.push_back(it - begin);
  }
  if (rises.size() < 2) return std::nullopt;
  m.frequency = static_cast<double>(rises.size() - 1) * kSampleRate /
                static_cast<double>(rises.back() - rises.front());
  m.silentAfter = std::all_of(lastSound + 1, samples.end(), [](std::int16_t s) { return s == 0; });
  return m;
}

std::vector<std::int16_t> Samples(const std::string& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The probe runs without a window system: the tone does not depend on one.
class Tone : public WindowTest {
 protected:
  // The probe's exit code once it has played MUSIC STOP_MS RUN_MS through that driver.
  std::optional<int> Probe(const std::vector<std::string>& args, const std::string& driver,
                           const std::string& recording = "") {
    Launch launch{.command = {SNIRKEL_TONE_PROBE},
                  .environment = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", driver}},
                  .awaitWindow = false};
    launch.command.insert(launch.command.end(), args.begin(), args.end());
    if (!recording.empty()) launch.environment["SDL_DISKAUDIOFILE"] = recording;
    StartGame(launch);
    return game_->WaitExit(kPatience);
  }
};

TEST_F(Tone, TheRecordedToneHasThePitchLengthAndSoftEdgesOfTheMusicString) {
  struct Case {
    const char* what;
    const char* stopMillis;  // 0: the tune plays out
    double sounding;
    double tolerance;
  };
  // The tone starts and stops on the next audio buffer (about 11 ms), and a busy machine
  // runs the audio thread late, so a stopped tone is only roughly as long as the probe
  // says it ran in real time.
  const Case cases[] = {
      {"o1L20C played out: 7/8 of a 1/20 note at tempo 120", "0", kWholeNote, 0.002},
      {"stopped by a reset after 50 ms", "50", 0.050, 0.020},
  };
  for (const Case& c : cases) {
    const std::string recording = temp_.File(std::string("tone-") + c.stopMillis + ".raw");
    ASSERT_EQ(Probe({"o1L20C", c.stopMillis, "400"}, "disk", recording), 0) << c.what << "\n"
                                                                            << ReadFile(GameLog());
    const std::optional<Measured> m = Measure(Samples(ReadFile(recording)));
    ASSERT_TRUE(m) << c.what << ": nothing was heard";
    double sounding = c.sounding;
    const std::string said = ReadFile(GameLog());
    if (const std::size_t stop = said.find("stopped after "); stop != std::string::npos) {
      ASSERT_EQ(std::sscanf(said.c_str() + stop, "stopped after %lf s", &sounding), 1) << said;
      EXPECT_GE(sounding, c.sounding - 0.005) << c.what << ": stopped early";
      // So late that the note had played out by itself.
      sounding = std::min(sounding, kWholeNote);
    }
    EXPECT_NEAR(m->sounding, sounding, c.tolerance) << c.what;
    EXPECT_NEAR(m->frequency, 130.81, 1.5) << c.what;
    EXPECT_NEAR(m->peak, 0.2, 0.02) << c.what;
    // Fading over a millisecond or two: no click at either end.
    EXPECT_GE(m->fadeIn, 0.0005) << c.what;
    EXPECT_LE(m->fadeIn, 0.003) << c.what;
    EXPECT_GE(m->fadeOut, 0.0005) << c.what;
    EXPECT_LE(m->fadeOut, 0.003) << c.what;
    EXPECT_TRUE(m->silentAfter) << c.what << ": more than one tone";
  }
}

TEST_F(Tone, WithoutASoundDeviceTheMachineSaysSoOnceAndRunsSilent) {
  EXPECT_EQ(Probe({"o1L20C", "0", "200"}, "no-such-driver"), 0);
  const std::string said = ReadFile(GameLog());
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("no sound"), std::string::npos) << said;
}

}  // namespace
}  // namespace snirkel::testing
