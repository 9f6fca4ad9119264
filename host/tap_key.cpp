/*
 * Maps a tap to a key through the text row under it, with Enter as the fallback.
 */
#include "host/tap_key.h"

#include "game/speed_menu.h"
#include "machine/screen.h"

namespace snirkel {

KeyText TapKey(Routine routine, int x, int y) {
  const bool onScreen = x >= 0 && y >= 0 && x < Screen::kWidth && y < Screen::kHeight;
  if (routine == Routine::WaitSpeedKey && onScreen) {
    // Rows count from 1: y 40 gives row 3.
    const KeyText choice = SpeedChoiceOnRow(y / Screen::kCellHeight + 1);
    if (!choice.Empty()) return choice;
  }
  return keys::kEnter;
}

}  // namespace snirkel
