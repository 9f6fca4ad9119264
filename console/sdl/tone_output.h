#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "console/music.h"
#include "console/sdl/square_wave.h"

namespace snirkel {

// The speaker: an SDL audio device whose callback plays the square wave beside the game.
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

 private:
  static constexpr int kSampleRate = 48000;

  static void Callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  // Touched by the audio thread only inside the callback, and by the game thread only while
  // the device is locked.
  SquareWave wave_;
};

}  // namespace snirkel
