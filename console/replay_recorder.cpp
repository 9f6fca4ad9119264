/*
 * Turns keys, clock reads and the end of a run into replay lines, in call order. They pass through
 * Add, which counts bytes and drops everything once stopped_ is set, so a full record has no gap
 * in its middle.
 */
#include "console/replay_recorder.h"

#include <string>

#include "console/clock_random.h"
#include "console/replay_format.h"

namespace snirkel {

ReplayRecorder::ReplayRecorder(ReplaySink& sink) : sink_(sink) {
  Add(ReplayHeaderLine());
}

void ReplayRecorder::Add(const std::string& line) {
  if (stopped_) return;
  // Room is kept for "full", so that a stopped record says so.
  if (bytes_ + line.size() + ReplayFullLine().size() > kMaxReplayBytes) {
    sink_.Write(ReplayFullLine());
    stopped_ = true;
    return;
  }
  bytes_ += line.size();
  sink_.Write(line);
}

void ReplayRecorder::Key(std::uint64_t pass, KeyText key) {
  if (!key.Empty()) Add(ReplayKeyLine(pass, key));
}

void ReplayRecorder::Clock(std::uint64_t pass, double seconds) {
  const std::int64_t tick = ClockTick(seconds);
  // After tick 99, reads finding 100, 100 and 101 write the first and third; reads_ counts the
  // unwritten one too, so their numbers differ by two.
  if (tick != lastTick_) Add(ReplayClockLine(pass, reads_, tick));
  lastTick_ = tick;
  ++reads_;
}

void ReplayRecorder::End(std::uint64_t pass, int exitCode) {
  Add(ReplayEndLine(pass, exitCode));
  stopped_ = true;
}

}  // namespace snirkel
