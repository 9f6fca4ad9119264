#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/desktop/square_wave.h"
#include "machine/music.h"

namespace snirkel {

// The speaker: an SDL audio device whose callback plays the square wave beside the game.
// Between tones the device is closed: SDL's audio thread wakes for every buffer even while
// the device is paused, and a closed one costs nothing. Opening it again takes a fraction
// of a millisecond, less than the buffer a tone would wait for on an open device.
class ToneOutput {
 public:
  // Gives nullptr and the reason when there is no sound device.
  static std::unique_ptr<ToneOutput> Open(std::string& reason);

 private:
  struct Key {};

 public:
  explicit ToneOutput(Key) : wave_(kSampleRate) {}
  ~ToneOutput();
  ToneOutput(const ToneOutput&) = delete;
  ToneOutput& operator=(const ToneOutput&) = delete;

  void Start(const Tune& tune);
  void Stop();
  // Mutes the speaker while the machine is paused; the tone goes on where it was after.
  void Hold(bool held);
  // Closes the device if it only plays silence. Waits for the audio thread, a buffer or
  // so: for when the game has time.
  void Rest();
  bool Resting() const { return device_ == 0; }

 private:
  static constexpr int kSampleRate = 48000;

  // Opens the device and starts it; false with SDL's reason in `reason`.
  bool OpenDevice(std::string& reason);
  // The device open, or opened again; false (said once) when it cannot be.
  bool Awake();
  static void Callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  bool failedToWake_ = false;
  // Touched by the audio thread only inside the callback, and by the game thread only while
  // the device is locked or closed.
  SquareWave wave_;
};

}  // namespace snirkel
