/*
 * Keys, clock and tune lengths follow the console's pass count, not real time, so a run does not
 * depend on the host's speed. Service hands over due keys and names the pass of the next;
 * StartTune opens a record that StopTune may close.
 */
#include "console/headless/headless_platform.h"

#include <limits>

namespace snirkel {

double ToneRecord::Seconds() const {
  double total = 0;
  for (const ToneSegment& segment : tune) total += segment.seconds;
  return total;
}

std::uint64_t HeadlessPlatform::Service(Console& console) {
  const std::uint64_t now = console.Passes();
  // Keys due at the same pass come out in the order they were scripted.
  while (!pending_.empty() && pending_.begin()->first <= now) {
    console.keys.Push(pending_.begin()->second);
    pending_.erase(pending_.begin());
  }
  return pending_.empty() ? std::numeric_limits<std::uint64_t>::max() : pending_.begin()->first;
}

double HeadlessPlatform::SecondsSinceMidnight(const Console& console) {
  return startSeconds_ + static_cast<double>(console.Passes() + clockReads_++) * kSecondsPerPass;
}

void HeadlessPlatform::StartTune(const Tune& tune, const Console& console) {
  tones.push_back({tune, console.Passes(), std::nullopt});
}

void HeadlessPlatform::StopTune(const Console& console) {
  if (tones.empty() || tones.back().stopPass) return;
  ToneRecord& last = tones.back();
  const double elapsed = static_cast<double>(console.Passes() - last.startPass) * kSecondsPerPass;
  // A tune of 2 s stopped after 3 s had ended by itself, so stopPass stays empty.
  if (elapsed < last.Seconds()) last.stopPass = console.Passes();
}

}  // namespace snirkel
