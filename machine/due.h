#pragma once

#include <cstdint>

namespace snirkel {

// When the machine next needs a pass, as the game tells its host: what it is doing now
// decides it, never what the screen shows.
struct Due {
  enum class Kind : std::uint8_t {
    // A routine that takes no pass runs next: run it at once.
    kNow,
    // The next pass takes a key that waits in the keyboard buffer.
    kTakesKey,
    // Nothing happens until the pass that brings the count to `pass`; the passes before it
    // are idle and may be handed over in one go.
    kAtPass,
    // Nothing happens until a key comes; every pass until then is idle.
    kOnInput,
    kEnded,
  };

  Kind kind = Kind::kNow;
  std::uint64_t pass = 0;

  static constexpr Due Now() { return {Kind::kNow, 0}; }
  static constexpr Due TakesKey() { return {Kind::kTakesKey, 0}; }
  static constexpr Due AtPass(std::uint64_t pass) { return {Kind::kAtPass, pass}; }
  static constexpr Due OnInput() { return {Kind::kOnInput, 0}; }
  static constexpr Due Ended() { return {Kind::kEnded, 0}; }

  friend constexpr bool operator==(const Due&, const Due&) = default;
};

}  // namespace snirkel
