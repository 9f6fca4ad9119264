#include "host/desktop/tone_requests.h"

#include <utility>

namespace snirkel {

void ToneRequests::Start(Tune& tune, std::int64_t nowNanos) {
  const std::lock_guard lock(mutex_);
  std::swap(tune_, tune);
  startAsk_ = ++asks_;
  startNanos_ = nowNanos;
}

void ToneRequests::Stop() {
  const std::lock_guard lock(mutex_);
  stopAsk_ = ++asks_;
}

void ToneRequests::Hold(bool held) {
  const std::lock_guard lock(mutex_);
  held_ = held;
}

bool ToneRequests::StartWaiting() {
  const std::lock_guard lock(mutex_);
  return startAsk_ > seenAsk_;
}

ToneRequests::Taken ToneRequests::TakeInto(SquareWave& wave, std::int64_t nowNanos) {
  // The callback may run at real-time priority: a game thread put aside while it holds the
  // lock must not make it miss its buffer. The asks wait for the next one.
  const std::unique_lock lock(mutex_, std::try_to_lock);
  Taken taken;
  if (!lock.owns_lock()) return taken;
  if (startAsk_ > seenAsk_) {
    if (nowNanos - startNanos_ <= kLateNanos) {
      // The wave's old tune comes back into tune_, for the game thread to free.
      wave.Play(tune_);
      taken.started = true;
    } else {
      // Too late to be the eat's tone; whatever sounded before it was to end.
      wave.Stop();
      taken.stopped = true;
    }
  }
  if (stopAsk_ > seenAsk_ && stopAsk_ > startAsk_) {
    wave.Stop();
    taken.started = false;
    taken.stopped = true;
  }
  seenAsk_ = asks_;
  wave.Hold(held_);
  taken.held = held_;
  return taken;
}

}  // namespace snirkel
