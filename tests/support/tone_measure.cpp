/*
 * Measures a single tone by finding where its loudness first and last reaches given shares of the
 * peak. The peak therefore comes first, and length, fades and steepness follow from those
 * positions, while the pitch comes from the rising zero crossings. Samples turns recorded bytes
 * into the input for Measure.
 */
#include "tests/support/tone_measure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace snirkel::testing {
namespace {

int Loudness(std::int16_t s) {
  // Worked out in int, since -32768 has no positive counterpart in 16 bits.
  return std::abs(static_cast<int>(s));
}

// Over [from, to) and the sample before it, as a step out of silence counts too.
double Steepest(const std::vector<std::int16_t>& samples, std::ptrdiff_t from, std::ptrdiff_t to) {
  int steepest = 0;
  // Starts at 1 because each sample is compared with the one before it, and stops at the end of
  // the samples because a caller's range may reach past it.
  for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(from, 1);
       i < std::min<std::ptrdiff_t>(to, static_cast<std::ptrdiff_t>(samples.size())); ++i) {
    steepest = std::max(steepest, std::abs(Loudness(samples[i]) - Loudness(samples[i - 1])));
  }
  return steepest / kFullScale;
}

}  // namespace

std::optional<Measured> Measure(const std::vector<std::int16_t>& samples) {
  Measured m;
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, Loudness(s));
  // With a peak of 0 each threshold below would be 0 and silence would pass as loud.
  if (peak == 0) return std::nullopt;
  m.peak = peak / kFullScale;
  auto loud = [&](double fraction) {
    return [&, fraction](std::int16_t s) { return Loudness(s) >= fraction * peak; };
  };
  const auto begin = samples.begin();
  const auto firstHalf = std::find_if(begin, samples.end(), loud(0.5));
  // base() of a reverse iterator points one past the element found, hence the - 1.
  const auto lastHalf = std::find_if(samples.rbegin(), samples.rend(), loud(0.5)).base() - 1;
  // Both ends count: indices 10 to 4209 are 4200 samples, or 0.0875 s.
  m.sounding = static_cast<double>(lastHalf - firstHalf + 1) / kSampleRate;
  const auto firstSound = std::find_if(begin, samples.end(), loud(0.001));
  const auto firstFull = std::find_if(begin, samples.end(), loud(0.9));
  const auto lastFull = std::find_if(samples.rbegin(), samples.rend(), loud(0.9)).base() - 1;
  const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), loud(0.001)).base() - 1;
  m.fadeIn = static_cast<double>(firstFull - firstSound) / kSampleRate;
  m.fadeOut = static_cast<double>(lastSound - lastFull) / kSampleRate;
  m.steepestIn = Steepest(samples, firstSound - begin, firstFull - begin + 1);
  // The range ends with the sample after the last sound, so a sudden drop into silence counts as a
  // step.
  m.steepestOut = Steepest(samples, lastFull - begin + 1, lastSound - begin + 2);
  // Whole periods between the first and the last rising edge.
  std::vector<std::ptrdiff_t> rises;
  for (auto it = firstHalf + 1; it <= lastHalf; ++it) {
    if (*(it - 1) < 0 && *it >= 0) rises.push_back(it - begin);
  }
  // One rising edge bounds no whole period, so there is no pitch to give.
  if (rises.size() < 2) return std::nullopt;
  // Three edges at 100, 467 and 834 enclose two periods in 734 samples: 2 * 48000 / 734 = 130.8
  // Hz.
  m.frequency = static_cast<double>(rises.size() - 1) * kSampleRate /
                static_cast<double>(rises.back() - rises.front());
  m.silentAfter = std::all_of(lastSound + 1, samples.end(), [](std::int16_t s) { return s == 0; });
  return m;
}

std::vector<std::int16_t> Samples(const std::string& bytes) {
  // An odd byte at the end is dropped by the division.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

}  // namespace snirkel::testing
