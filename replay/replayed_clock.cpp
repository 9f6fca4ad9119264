/*
 * Answers clock reads from the record by their number, repeating the last tick until the next
 * recorded read is due, and keeps the first disagreement.
 */
#include "replay/replayed_clock.h"

#include <string>

#include "machine/clock_random.h"

namespace snirkel {

double ReplayedClock::Read(std::uint64_t pass) {
  const std::uint64_t read = reads_++;
  // With readings for reads 0 and 3, reads 1 and 2 repeat the tick of read 0.
  if (next_ < readings_.size() && readings_[next_].read == read) {
    const ReplayClock& reading = readings_[next_++];
    if (reading.pass != pass && !mismatch_) {
      mismatch_ = ReplayError{reading.line,
                              "the game read the clock at pass " + std::to_string(pass) +
                                  ", the recorded run at pass " + std::to_string(reading.pass)};
    }
    tick_ = reading.tick;
  } else if (read == 0 && !mismatch_) {
    // Later reads may lack a reading, as unchanged ticks are not recorded; the first has no tick
    // to repeat.
    mismatch_ = ReplayError{0, "the game read the clock, the recorded run never did"};
  }
  return TickSeconds(tick_);
}

std::optional<ReplayError> ReplayedClock::Mismatch(bool wholeRun) const {
  if (mismatch_ || !wholeRun || next_ == readings_.size()) return mismatch_;
  return ReplayError{readings_[next_].line, "the recorded run read the clock more often"};
}

}  // namespace snirkel
