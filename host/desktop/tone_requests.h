#pragma once

#include <cstdint>
#include <mutex>

#include "host/desktop/square_wave.h"
#include "machine/music.h"

namespace snirkel {

// What the game asks of the speaker, handed to the audio callback. The game thread only
// leaves its asks here and never waits for the sound device; the callback takes them at
// the start of each buffer. The lock is held only to copy a few fields, never while
// either side waits on anything.
class ToneRequests {
 public:
  // A tone the callback first sees later than this after it was asked for belongs to a
  // step long gone (the server stalled, the device was being opened): it is dropped.
  static constexpr std::int64_t kLateNanos = 50'000'000;

  // Swaps `tune` in; `tune` then holds a tune to free outside the lock.
  void Start(Tune& tune, std::int64_t nowNanos);
  void Stop();
  void Hold(bool held);

  // The callback's side: puts on `wave` what was asked since it last looked. A start and a
  // stop asked between two looks count in the order they came. Never waits: while the
  // game's side holds the lock, the asks are left for the next call.
  // What the last call took: a tone started on the wave, a stop (or a start too late
  // to sound), whether the game holds the tone.
  struct Taken {
    bool started = false;
    bool stopped = false;
    bool held = false;
  };
  Taken TakeInto(SquareWave& wave, std::int64_t nowNanos);
  // Whether a tone was asked for that TakeInto has not yet taken.
  bool StartWaiting();

 private:
  std::mutex mutex_;
  Tune tune_;
  // Each ask numbered in order, so that the callback knows which came last.
  std::uint64_t asks_ = 0;
  std::uint64_t startAsk_ = 0;
  std::uint64_t stopAsk_ = 0;
  std::uint64_t seenAsk_ = 0;
  std::int64_t startNanos_ = 0;
  bool held_ = false;
};

}  // namespace snirkel
