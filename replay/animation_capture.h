#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/host_loop.h"
#include "machine/screen.h"
#include "picture/animated_gif.h"

namespace snirkel {

// Films a run from outside the machine: at every wait of the host loop it looks whether the
// screen changed and hands the changed rectangle to the GIF as a frame. A frame shows for
// the game's modelled time until the next; a screen on which the game waits for a key
// (as the game tells: NextDue) shows for kHeldNanos instead of however long the player
// took, and the last screen of the run for kEndNanos.
class AnimationCapture : public HostEvents {
 public:
  static constexpr std::int64_t kHeldNanos = 1'000'000'000;
  static constexpr std::int64_t kEndNanos = 3'000'000'000;

  AnimationCapture(HostEvents& events, HostClock& clock, const Machine& machine,
                   const Screen& screen, AnimatedGif& gif)
      : events_(events), clock_(clock), machine_(machine), screen_(screen), gif_(gif) {}

  bool Wait(std::optional<std::int64_t> untilNanos, std::vector<HostEvent>& out) override {
    Look(false);
    return events_.Wait(untilNanos, out);
  }
  void Playing(bool inPlay) override { events_.Playing(inPlay); }
  std::optional<std::uint64_t> NextPass() override { return events_.NextPass(); }
  void TakeAt(std::uint64_t pass, std::vector<HostEvent>& out) override {
    events_.TakeAt(pass, out);
  }

  // The run is over: its last screen, held as the end.
  void Finish();

 private:
  void Look(bool last);
  // Hands the frame in waiting to the GIF, now that the time the next one starts is known.
  void Flush(std::int64_t nextStartNanos);

  HostEvents& events_;
  HostClock& clock_;
  const Machine& machine_;
  const Screen& screen_;
  AnimatedGif& gif_;

  // What the frames so far compose to.
  std::array<std::uint8_t, Screen::kWidth * Screen::kHeight> shown_{};
  std::optional<std::uint64_t> version_;
  std::int64_t lastLookNanos_ = 0;
  // Time in the animation, which the holds stretch or shrink.
  std::int64_t animationNanos_ = 0;
  bool waitingOnKey_ = false;
  std::optional<GifFrame> pending_;
  std::int64_t pendingStartNanos_ = 0;
};

}  // namespace snirkel
