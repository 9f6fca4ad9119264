#include "host/desktop/square_wave.h"

#include <algorithm>
#include <utility>

namespace snirkel {

SquareWave::SquareWave(int sampleRate)
    : sampleRate_(sampleRate), rampStep_(static_cast<float>(1.0 / (kRampSeconds * sampleRate))) {}

void SquareWave::Play(Tune& tune) noexcept {
  std::swap(tune_, tune);
  segment_ = 0;
  samplesLeft_ = 0;
  EnterSegment();
}

void SquareWave::EnterSegment() noexcept {
  // Fractions of a sample carry over, so a tune's length does not drift.
  while (segment_ < tune_.size()) {
    samplesLeft_ += tune_[segment_].seconds * sampleRate_;
    if (samplesLeft_ > 0) {
      // In a rest the last pitch goes on while it fades, so the fade has a wave to fade.
      if (tune_[segment_].frequency > 0) {
        if (gain_ == 0) phase_ = 0;
        frequency_ = tune_[segment_].frequency;
      }
      return;
    }
    ++segment_;
  }
}

void SquareWave::Render(std::int16_t* out, int count) noexcept {
  constexpr double kFullScale = 32767;
  const float amplitude = static_cast<float>(kPeak * kFullScale);
  // Silence is most of what the device asks for.
  if (gain_ == 0 && (held_ || segment_ >= tune_.size())) {
    std::fill(out, out + count, std::int16_t{0});
    return;
  }
  for (int i = 0; i < count; ++i) {
    const bool sounding = !held_ && segment_ < tune_.size() && tune_[segment_].frequency > 0;
    gain_ = sounding ? std::min(1.0f, gain_ + rampStep_) : std::max(0.0f, gain_ - rampStep_);
    const float level = phase_ < 0.5 ? amplitude : -amplitude;
    out[i] = static_cast<std::int16_t>(gain_ * level);
    if (gain_ > 0) {
      phase_ += frequency_ / sampleRate_;
      if (phase_ >= 1) phase_ -= 1;
    }
    if (!held_ && segment_ < tune_.size() && --samplesLeft_ <= 0) {
      ++segment_;
      EnterSegment();
    }
  }
}

}  // namespace snirkel
