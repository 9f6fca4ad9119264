#pragma once

#include <cstdint>
#include <string>

#include "machine/input.h"
#include "machine/screen.h"

namespace snirkel {

// Cell size in pixels; every game position is a multiple of it.
inline constexpr std::int32_t kCell = 11;

// The one record of the game's variables. The snake's body is not here: it lives on
// the screen, and the head and tail find their way by reading pixel colours.
struct GameState {
  std::int32_t speedDelay = 0;
  std::int32_t level = 0;
  std::int32_t foodLeft = 0;
  std::int32_t growPending = 0;
  std::int32_t headX = 0;
  std::int32_t headY = 0;
  std::int32_t spare = 0;
  std::int32_t tailX = 0;
  std::int32_t tailY = 0;
  std::int32_t foodX = 0;
  std::int32_t foodY = 0;
  std::int32_t foodCol = 0;
  std::int32_t foodRow = 0;
  std::string heading;
  std::string tailHeading;
  std::int32_t idleCount = 0;
  std::int32_t turnedThisStep = 0;
  KeyText lastKey;
  std::int32_t wallCursor = 0;

  BlockSprite HeadBlock;
  BlockSprite RightMarker;
  BlockSprite LeftMarker;
  BlockSprite UpMarker;
  BlockSprite DownMarker;
  BlockSprite BlankBlock;
  BlockSprite FoodBlock;
};

// Colour roles.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kGreen = 2;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kLightGrey = 7;
inline constexpr int kLightBlue = 9;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
}  // namespace colour

namespace heading {
inline const std::string kRight = "Right";
inline const std::string kLeft = "Left";
inline const std::string kUp = "Up";
inline const std::string kDown = "Down";
}  // namespace heading

}  // namespace snirkel
