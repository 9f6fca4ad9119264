#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/music.h"

namespace snirkel {

// The speaker's square wave, rendered sample by sample from a tune. Tones fade in and out
// over a millisecond or two so that starting and stopping makes no click.
class SquareWave {
 public:
  static constexpr double kPeak = 0.2;  // of full scale: comfortable, like a small speaker
  static constexpr double kRampSeconds = 0.0015;

  explicit SquareWave(int sampleRate);

  // Starts `tune` at once. Swaps it in, so the caller frees the old tune outside any lock
  // the audio thread waits on.
  void Play(Tune& tune) noexcept;
  // Fades out whatever sounds.
  void Stop() noexcept { segment_ = tune_.size(); }
  // While held the tone fades out and waits where it was; let go, it fades in and goes on.
  void Hold(bool held) noexcept { held_ = held; }
  void Render(std::int16_t* out, int count) noexcept;
  // Renders nothing but silence now: held, or the tune over, and faded out.
  bool Silent() const noexcept { return gain_ == 0 && (held_ || segment_ >= tune_.size()); }
  // Has a tune, or what is left of one, to play once let go.
  bool Sounding() const noexcept { return segment_ < tune_.size(); }

 private:
  void EnterSegment() noexcept;

  double sampleRate_;
  float rampStep_;
  Tune tune_;
  std::size_t segment_ = 0;
  double samplesLeft_ = 0;
  double frequency_ = 0;
  double phase_ = 0;
  float gain_ = 0;
  bool held_ = false;
};

}  // namespace snirkel
