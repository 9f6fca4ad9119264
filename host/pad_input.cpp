/*
 * Turns gamepad snapshots into key presses by comparing each with the one before. A button types
 * its key as it goes down. D-pad and stick are each reduced to one way, the D-pad winning, and a
 * change to a new way types its arrow key. PadSet keeps one reader per pad id.
 */
#include "host/pad_input.h"

#include <algorithm>
#include <cstdlib>

namespace snirkel {
namespace {

struct ButtonKey {
  PadButton button;
  KeyText key;
};

constexpr std::array<ButtonKey, 7> kButtonKeys = {{
    {PadButton::A, keys::kEnter},
    {PadButton::Start, keys::kEnter},
    {PadButton::X, keys::Char('1')},
    {PadButton::Y, keys::Char('2')},
    {PadButton::B, keys::Char('3')},
    {PadButton::LeftShoulder, keys::Char('4')},
    {PadButton::RightShoulder, keys::Char('5')},
}};

}  // namespace

// What is already held in the first snapshot counts as old, so it types nothing.
PadReader::PadReader(const PadState& first) : last_(first) {
  dpad_ = DpadWay(first);
  stick_ = StickWay(first);
  way_ = dpad_ != Way::None ? dpad_ : stick_;
}

// In the game's own order of the ways: Right, Left, Up, Down.
PadReader::Way PadReader::DpadWay(const PadState& now) const {
  constexpr std::array<std::pair<PadButton, Way>, 4> kButtons = {{
      {PadButton::Right, Way::Right},
      {PadButton::Left, Way::Left},
      {PadButton::Up, Way::Up},
      {PadButton::Down, Way::Down},
  }};
  // A fresh press wins, then the way already taken, then whatever is held: with Right held,
  // pressing Up gives Up, and letting Up go gives Right again.
  for (const auto& [button, way] : kButtons) {
    if (now.Held(button) && !last_.Held(button)) return way;
  }
  for (const auto& [button, way] : kButtons) {
    if (way == dpad_ && now.Held(button)) return way;
  }
  for (const auto& [button, way] : kButtons) {
    if (now.Held(button)) return way;
  }
  return Way::None;
}

PadReader::Way PadReader::StickWay(const PadState& now) const {
  const long x = now.stickX;
  const long y = now.stickY;
  const auto along = [&](Way way) {
    switch (way) {
      case Way::Right:
        return x;
      case Way::Left:
        return -x;
      case Way::Up:
        return -y;
      case Way::Down:
        return y;
      case Way::None:
        break;
    }
    return 0L;
  };
  const Way across = x >= 0 ? Way::Right : Way::Left;
  const Way upDown = y >= 0 ? Way::Down : Way::Up;
  const Way main = std::labs(x) >= std::labs(y) ? across : upDown;
  // A way once taken is kept while the stick reaches kStickRelease along it; taking one from rest
  // needs kStickPress.
  if (stick_ != Way::None && along(stick_) >= kStickRelease) {
    // Held on its way: a turn needs the other way clearly ahead, not a stick on the diagonal.
    const bool clearlyAhead =
        along(main) >= kStickPress && along(main) - along(stick_) >= kStickRelease;
    return main != stick_ && clearlyAhead ? main : stick_;
  }
  return along(main) >= kStickPress ? main : Way::None;
}

PadKeys PadReader::Update(const PadState& now) {
  PadKeys typed;
  for (const ButtonKey& entry : kButtonKeys) {
    if (now.Held(entry.button) && !last_.Held(entry.button)) typed.Add(entry.key);
  }
  // Both run before last_ is replaced, as DpadWay finds fresh presses against it.
  dpad_ = DpadWay(now);
  stick_ = StickWay(now);
  last_ = now;
  const Way way = dpad_ != Way::None ? dpad_ : stick_;
  // Holding a way types no repeats; going back to None types nothing but lets the same way type
  // again.
  if (way == way_) return typed;
  way_ = way;
  switch (way) {
    case Way::Right:
      typed.Add(keys::kRight);
      break;
    case Way::Left:
      typed.Add(keys::kLeft);
      break;
    case Way::Up:
      typed.Add(keys::kUp);
      break;
    case Way::Down:
      typed.Add(keys::kDown);
      break;
    case Way::None:
      break;
  }
  return typed;
}

PadKeys PadSet::Update(int id, const PadState& now) {
  const auto known =
      std::find_if(pads_.begin(), pads_.end(), [id](const auto& pad) { return pad.first == id; });
  if (known == pads_.end()) {
    // The first snapshot of an id only starts its reader; after Remove, the same id starts afresh.
    pads_.emplace_back(id, PadReader(now));
    return {};
  }
  return known->second.Update(now);
}

void PadSet::Remove(int id) {
  std::erase_if(pads_, [id](const auto& pad) { return pad.first == id; });
}

}  // namespace snirkel
