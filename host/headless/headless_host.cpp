/*
 * Derives the time of day from the console's pass count, and logs tunes with the passes at which
 * they began and were cut off.
 */
#include "host/headless/headless_host.h"

namespace snirkel {

double ToneRecord::Seconds() const {
  double total = 0;
  for (const ToneSegment& segment : tune) total += segment.seconds;
  return total;
}

double HeadlessHost::SecondsSinceMidnight(const Console& console) {
  // Two reads at the same pass still come out one kSecondsPerPass apart.
  return startSeconds_ + static_cast<double>(console.Passes() + clockReads_++) * kSecondsPerPass;
}

void HeadlessHost::StartTune(const Tune& tune, const Console& console) {
  tones.push_back({tune, console.Passes(), std::nullopt});
}

void HeadlessHost::StopTune(const Console& console) {
  if (tones.empty() || tones.back().stopPass) return;
  ToneRecord& last = tones.back();
  const double elapsed = static_cast<double>(console.Passes() - last.startPass) * kSecondsPerPass;
  // A tune that already played out keeps stopPass empty.
  if (elapsed < last.Seconds()) last.stopPass = console.Passes();
}

}  // namespace snirkel
