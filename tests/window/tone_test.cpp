// The speaker as a listener hears it: a small program plays a music string on the real
// machine, SDL's disk audio driver records the samples, and the tone is measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/tone_measure.h"
#include "tests/window/fixture/window_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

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
