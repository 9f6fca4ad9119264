#include "replay/recorder.h"

#include <algorithm>
#include <string>

#include "machine/clock_random.h"
#include "replay/format.h"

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

std::uint64_t ReplayRecorder::Gap(std::uint64_t pass) {
  // Passes never go back; a caller that says so is not believed, rather than wrapped.
  const std::uint64_t gap = pass > lastPass_ ? pass - lastPass_ : 0;
  lastPass_ = std::max(pass, lastPass_);
  return gap;
}

void ReplayRecorder::Key(std::uint64_t pass, KeyText key) {
  if (!key.Empty()) Add(ReplayKeyLine(Gap(pass), key));
}

void ReplayRecorder::Clock(std::uint64_t pass, double seconds) {
  const std::int64_t tick = ClockTick(seconds);
  if (!lastTick_ || tick != *lastTick_) {
    Add(ReplayClockLine(Gap(pass), tick - lastTick_.value_or(0), reads_ - nextRead_));
    nextRead_ = reads_ + 1;
  }
  lastTick_ = tick;
  ++reads_;
}

void ReplayRecorder::FileFailed(std::uint64_t pass, FileCall call, FileFault fault) {
  Add(ReplayFailLine(Gap(pass), call, fault));
}

void ReplayRecorder::End(std::uint64_t pass, int exitCode) {
  Add(ReplayEndLine(Gap(pass), exitCode));
  stopped_ = true;
}

}  // namespace snirkel
