#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/screen.h"

namespace snirkel::autopilot {

// What a player recognises on the screen.
enum class View : std::uint8_t {
  Unknown,
  Title,
  SpeedMenu,
  LevelScreen,
  Playfield,
  Win,
  GameOver,
};

const char* ViewName(View view);

struct Sight {
  View view = View::Unknown;
  // The number shown on a level screen.
  int level = 0;

  friend bool operator==(const Sight&, const Sight&) = default;
};

// A line of text as the screen draws it: the cells' pixels, ready to compare.
class TextMark {
 public:
  TextMark(int row, int column, int colour, std::string_view text);

  bool ShownOn(const Screen& screen) const;

 private:
  int x0_;
  int y0_;
  int width_;
  std::vector<std::uint8_t> pixels_;
};

// Tells the screens apart by their pixels alone.
class ScreenReader {
 public:
  // Level screens up to this number are recognised; the game shows 1 to 9.
  static constexpr int kHighestLevel = 9;

  ScreenReader();

  Sight Look(const Screen& screen) const;

 private:
  TextMark title_;
  TextMark speedMenu_;
  TextMark levelWord_;
  std::vector<TextMark> levelNumbers_;
  TextMark win_;
  TextMark gameOver_;
};

// The red frame round the playfield is there only while a level is played.
bool ShowsPlayfield(const Screen& screen);

}  // namespace snirkel::autopilot
