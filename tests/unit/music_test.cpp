#include "machine/music.h"

#include <gtest/gtest.h>

namespace snirkel {
namespace {

double Total(const Tune& tune) {
  double seconds = 0;
  for (const ToneSegment& s : tune) seconds += s.seconds;
  return seconds;
}

TEST(Music, FoodToneIsOneShortLowC) {
  MusicPlayer player;
  const Tune tune = player.Play("o1L20C");
  ASSERT_EQ(tune.size(), 2u);
  EXPECT_NEAR(tune[0].frequency, 130.81, 0.01);
  EXPECT_NEAR(tune[0].seconds, 0.0875, 1e-9);
  EXPECT_EQ(tune[1].frequency, 0);
  EXPECT_NEAR(tune[1].seconds, 0.0125, 1e-9);
}

TEST(Music, StringsAndTheirNotes) {
  struct Case {
    const char* music;
    std::vector<double> frequencies;  // of the sounding segments, 0 for a rest
    double seconds;
  };
  const Case cases[] = {
      {"o2a", {440.0}, 0.5},                           // tempo 120, quarter notes
      {"O2 A# B- C+", {466.16, 466.16, 277.18}, 1.5},  // sharps, flats, blanks between
      {"MLo2L8A", {440.0}, 0.25},                      // legato: no gap
      {"MSo2L4A", {440.0}, 0.5},                       // staccato: 3/4 sounds
      {"T240o2A", {440.0}, 0.25},
      {"o2A8.", {440.0}, 0.375},  // a dot adds half
      {"o2P4A", {0, 440.0}, 1.0},
      {"o2>A<<A", {880.0, 220.0}, 1.0},
      {"N34", {440.0}, 0.5},
      {"o9A", {1760.0}, 0.5},  // a bad octave is skipped
      {"XYZ", {}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    MusicPlayer player;
    const Tune tune = player.Play(c.music);
    std::vector<double> sounding;
    for (std::size_t i = 0; i < tune.size(); ++i) {
      // A rest between notes of normal articulation belongs to the note before it.
      if (tune[i].frequency == 0 && i > 0 && tune[i - 1].frequency != 0) continue;
      sounding.push_back(tune[i].frequency);
    }
    ASSERT_EQ(sounding.size(), c.frequencies.size());
    for (std::size_t i = 0; i < sounding.size(); ++i)
      EXPECT_NEAR(sounding[i], c.frequencies[i], 0.01);
    EXPECT_NEAR(Total(tune), c.seconds, 1e-9);
  }
}

TEST(Music, SettingsPersistUntilReset) {
  MusicPlayer player;
  player.Play("o1L20T200MS");
  EXPECT_EQ(player.octave, 1);
  EXPECT_EQ(player.length, 20);
  EXPECT_EQ(player.tempo, 200);
  player.Reset();
  EXPECT_EQ(player.octave, 4);
  EXPECT_EQ(player.length, 4);
  EXPECT_EQ(player.tempo, 120);
  EXPECT_DOUBLE_EQ(player.articulation, 7.0 / 8.0);
}

}  // namespace
}  // namespace snirkel
