#pragma once

// A recorded tone measured as a listener hears it: how loud, how long, what pitch, and how
// softly it starts and stops. Samples are signed 16-bit mono at 48 kHz.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snirkel::testing {

inline constexpr double kSampleRate = 48000;
inline constexpr double kFullScale = 32767;
// How long o1L20C sounds when nothing stops it: 7/8 of a 1/20 note at tempo 120.
inline constexpr double kWholeNote = 0.0875;
// Its pitch: C of the lowest octave.
inline constexpr double kLowC = 130.81;
// The speaker's level and fades, from what a small speaker sounds like: a fifth of full
// scale, reached or left over 1.5 ms.
inline constexpr double kPeak = 0.2;
inline constexpr double kFadeSeconds = 0.0015;

struct Measured {
  double peak = 0;      // of full scale
  double sounding = 0;  // seconds between the half-amplitude points
  double frequency = 0;
  double fadeIn = 0;  // seconds from the first sound to 90% of the peak
  double fadeOut = 0;
  // The largest change of loudness from one sample to the next while it fades in, and while
  // it fades out (silence before and after included), of full scale.
  double steepestIn = 0;
  double steepestOut = 0;
  bool silentAfter = true;
};

// Nothing when the samples hold no tone.
std::optional<Measured> Measure(const std::vector<std::int16_t>& samples);

std::vector<std::int16_t> Samples(const std::string& bytes);

}  // namespace snirkel::testing
