#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "machine/input.h"

namespace snirkel {

// A game pad's controls that the game answers to, in the layout SDL's game controllers and
// the browser's standard gamepads share (A the lower face button, B the right, X the left,
// Y the upper).
enum class PadButton : std::uint8_t {
  A,
  B,
  X,
  Y,
  LeftShoulder,
  RightShoulder,
  Start,
  Up,
  Down,
  Left,
  Right,
};

// What a pad holds at one moment: the buttons down and the left stick, each axis from
// -32768 to 32767, y downwards.
struct PadState {
  std::uint16_t buttons = 0;
  int stickX = 0;
  int stickY = 0;

  bool Held(PadButton button) const { return (buttons >> static_cast<int>(button)) & 1; }
  void Set(PadButton button, bool down) {
    const auto bit = static_cast<std::uint16_t>(1u << static_cast<int>(button));
    buttons = down ? buttons | bit : buttons & ~bit;
  }
};

// The keys one change of a pad types, in order.
struct PadKeys {
  std::array<KeyText, 8> keys{};
  int count = 0;

  void Add(KeyText key) { keys[static_cast<std::size_t>(count++)] = key; }
  const KeyText* begin() const { return keys.data(); }
  const KeyText* end() const { return keys.data() + count; }
};

// One pad as a keyboard. The d-pad and the left stick steer, one arrow key per change of
// direction: holding a way types nothing more, and a newly pressed d-pad button wins over
// the one still held. A and Start are Enter; the speed menu's digits are X 1, Y 2, B 3, the
// left shoulder 4 and the right shoulder 5. Each press of a button types its key once.
class PadReader {
 public:
  // The state a pad is first seen in types nothing: a pad plugged in while held, or with a
  // stick that rests off centre, does not press keys by arriving.
  explicit PadReader(const PadState& first);

  PadKeys Update(const PadState& now);

  // The stick steers beyond half its travel and lets go below a quarter, so that a stick
  // resting near the edge of the dead zone does not type an arrow at every tremble.
  static constexpr int kStickPress = 16384;
  static constexpr int kStickRelease = 8192;

 private:
  enum class Way : std::uint8_t { None, Right, Left, Up, Down };

  Way DpadWay(const PadState& now) const;
  Way StickWay(const PadState& now) const;

  PadState last_;
  Way dpad_ = Way::None;
  Way stick_ = Way::None;
  Way way_ = Way::None;
};

// Every pad plugged in, by the host's number for it: a pad seen first is added, one pulled
// out forgotten, and the others go on undisturbed.
class PadSet {
 public:
  PadKeys Update(int id, const PadState& now);
  void Remove(int id);
  int Count() const { return static_cast<int>(pads_.size()); }

 private:
  std::vector<std::pair<int, PadReader>> pads_;
};

}  // namespace snirkel
