/*
 * Cuts a recording into runs of sound, each ended by kGap zeros in a row or the recording's end,
 * then times and measures each.
 */
#include "tests/sound/heard_tones.h"

#include <algorithm>

namespace snirkel::testing {
namespace {

// Silence between tones: the shortest comes between two eats a step apart, 12.5 ms.
constexpr std::size_t kGap = 240;  // 5 ms
// Less than kGap, so the margin cut around a tone holds only silence, not a neighbour's samples.
constexpr std::size_t kMargin = 96;

}  // namespace

std::vector<HeardTone> HeardTones(const Recording& recording) {
  const std::vector<std::int16_t>& s = recording.samples;
  std::vector<HeardTone> tones;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    HeardTone tone;
    tone.first = i;
    std::size_t quiet = 0;
    std::size_t j = i;
    for (; j < s.size() && quiet < kGap; ++j) {
      // A wave crossing zero inside a tone also gives zeros, so any nonzero sample restarts the
      // count.
      quiet = s[j] == 0 ? quiet + 1 : 0;
      if (s[j] != 0) tone.last = j;
    }
    tone.onset = recording.TimeOf(tone.first);
    const std::size_t from = tone.first > kMargin ? tone.first - kMargin : 0;
    const std::size_t to = std::min(s.size(), tone.last + 1 + kMargin);
    tone.measured = Measure(std::vector<std::int16_t>(s.begin() + from, s.begin() + to));
    tones.push_back(tone);
    i = j;
  }
  return tones;
}

}  // namespace snirkel::testing
