#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "machine/music.h"

namespace snirkel {

// The speaker: a square wave played beside the game, through the sound server's own stream
// where PulseAudio (or PipeWire's PulseAudio server) answers, corked between tones, and
// through an SDL audio device elsewhere or when SDL_AUDIODRIVER names one.
//
// A thread of its own owns the device: opening, closing and noticing a lost device all
// wait on the sound server, which can stall for seconds or go away, so none of it runs on
// the game's thread. The game only leaves its asks, which the audio callback takes. The
// device is opened ahead of need and kept open while tones may come (the game is in play,
// or a tone was asked for lately): closing it under a tone's last buffers cuts the
// tone off, and opening it for each tone makes the tone late. After a quiet spell out of
// play, it is closed, so that nothing wakes on the title or the menus. A lost
// device, or none at the start, is said once and every way is tried again now and then
// while tones may come, so that a server that comes late is found; it says when sound is
// back.
class ToneOutput {
 public:
  struct Timing {
    // Without tones and play this long, the device is closed.
    std::int64_t quietNanos = 3'000'000'000;
    // A device that could not be opened is tried again this often while tones may come.
    std::int64_t retryNanos = 2'000'000'000;
    // An open device whose callback has not run for this long is taken as lost.
    std::int64_t stalledNanos = 5'000'000'000;
  };

  // Starts the speaker's thread, which opens the device at once, so that a missing one is
  // said at the start.
  explicit ToneOutput(Timing timing);
  ToneOutput() : ToneOutput(Timing{}) {}
  // Ends the thread. If the server holds it past a short wait, the thread is left to end
  // on its own and SDL's audio is left alone (see AudioLeftOpen).
  ~ToneOutput();
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  void Start(const Tune& tune);
  void Stop();
  // Mutes the speaker while the machine is paused; the tone goes on where it was after.
  void Hold(bool held);
  // The game is in play: a tone may come at any step, so the device stays open.
  void Expect();

  // Whether the device is open now (for tests and the benchmarks).
  bool DeviceOpen() const;
  // Whether the thread was still held by the server when this speaker ended; SDL's audio
  // must then not be shut down from another thread.
  static bool AudioLeftOpen();

  struct Speaker;

 private:
  std::shared_ptr<Speaker> speaker_;
  // When the last tone asked for ends (the game's thread's).
  std::int64_t toneEndsNanos_ = 0;
  std::thread thread_;
};

}  // namespace snirkel
