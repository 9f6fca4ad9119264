#include "replay/animation_capture.h"

#include <algorithm>

namespace snirkel {
namespace {

// Whole centiseconds since the start: the frames' delays follow these, so rounding never
// adds up over a long game.
std::int64_t Centis(std::int64_t nanos) {
  return (nanos + 5'000'000) / 10'000'000;
}

}  // namespace

void AnimationCapture::Look(bool last) {
  const std::int64_t now = clock_.Nanos();
  const bool first = !version_;
  if (!first) {
    if (waitingOnKey_) {
      // A key that ended the program ends the wait on the end screen.
      animationNanos_ +=
          last && machine_.NextDue().kind == Due::Kind::kEnded ? kEndNanos : kHeldNanos;
    } else {
      animationNanos_ += now - lastLookNanos_;
    }
  }
  lastLookNanos_ = now;
  waitingOnKey_ = machine_.NextDue().kind == Due::Kind::kOnInput;
  if (version_ == screen_.Version()) return;
  version_ = screen_.Version();

  // The rectangle around every pixel that differs from what the frames show.
  const std::uint8_t* pixels = screen_.Pixels();
  int x1 = Screen::kWidth, y1 = Screen::kHeight, x2 = -1, y2 = -1;
  for (int y = 0; y < Screen::kHeight; ++y) {
    const std::uint8_t* row = pixels + y * Screen::kWidth;
    const std::uint8_t* was = shown_.data() + y * Screen::kWidth;
    if (!first && std::equal(row, row + Screen::kWidth, was)) continue;
    int left = 0;
    while (left < Screen::kWidth && !first && row[left] == was[left]) ++left;
    int right = Screen::kWidth - 1;
    while (right > left && !first && row[right] == was[right]) --right;
    x1 = std::min(x1, left);
    x2 = std::max(x2, right);
    y1 = std::min(y1, y);
    y2 = y;
  }
  if (x2 < 0) return;  // drawn over with the same colours: nothing to show

  GifFrame frame{x1, y1, x2 - x1 + 1, y2 - y1 + 1, {}, 0};
  frame.pixels.reserve(static_cast<std::size_t>(frame.width) * frame.height);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * Screen::kWidth + x;
      frame.pixels.push_back(!first && pixels[at] == shown_[at] ? kGifUnchanged : pixels[at]);
    }
  }
  std::copy(pixels, pixels + shown_.size(), shown_.begin());
  Flush(animationNanos_);
  pending_ = std::move(frame);
  pendingStartNanos_ = animationNanos_;
}

void AnimationCapture::Flush(std::int64_t nextStartNanos) {
  if (!pending_) return;
  pending_->delayCentis = static_cast<int>(std::min<std::int64_t>(
      Centis(nextStartNanos) - Centis(pendingStartNanos_), kGifLongestDelay));
  gif_.Add(*pending_);
  pending_.reset();
}

void AnimationCapture::Finish() {
  const bool endHeld = waitingOnKey_ && machine_.NextDue().kind == Due::Kind::kEnded;
  Look(true);
  if (!endHeld) animationNanos_ += kEndNanos;
  Flush(animationNanos_);
}

}  // namespace snirkel
