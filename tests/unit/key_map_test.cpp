// The keys as the game gets them from the desktop's keyboard, and the few the window keeps.
#include "host/desktop/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace snirkel {
namespace {

// Turns a list of keys into text, so a mismatch prints values one can read. A key of length 1
// shows its byte and a longer one shows "0+" and its second byte: Ordinary(26) reads "26 " and
// Extended(68) reads "0+68 ". An empty list gives an empty string.
std::string Show(const std::vector<KeyText>& keys) {
  std::string shown;
  for (const KeyText& key : keys) {
    // A key of length 0 would also take the "0+" branch, so empty keys have to be dropped before
    // they get here; Mapped does that.
    shown += key.length == 1 ? std::to_string(key.bytes[0]) : "0+" + std::to_string(key.bytes[1]);
    // The blank keeps neighbours apart; without it the keys 1 and 2 would read the same as key 12.
    shown += ' ';
  }
  return shown;
}

// One row is either a press or a piece of typed text. A non-null text decides which, and the key
// and modifiers of such a row are then not looked at.
struct Case {
  const char* name;
  SDL_Keycode key;  // a key press, or
  Uint16 modifiers;
  const char* text;  // text input when not null
  // The keys in the order the game gets them; an empty list means the input gives the game
  // nothing.
  std::vector<KeyText> expected;
};

// Sends a row down one of the two paths and returns a list from both, since text can give several
// keys while a press gives one at most.
std::vector<KeyText> Mapped(const Case& c) {
  if (c.text) return KeysFromText(c.text);
  const KeyText key = KeyFromKeyDown(c.key, c.modifiers);
  // The empty key becomes an empty list here, so "nothing" from a press compares equal to
  // "nothing" from text.
  if (key.Empty()) return {};
  return {key};
}

// Presses and text must not both deliver the same character, or it would be typed twice. Text is
// decoded as UTF-8: C3 96 78 is O-umlaut and x, giving 0x99 and then 'x'. In C3 7A the lead byte
// has no continuation, so it is dropped and the 'z' survives. With Ctrl a letter gives its place
// in the alphabet, 1 for A and 26 for Z, unless right Alt is down too.
TEST(SdlKeyMap, KeyPressesAndTypedTextGiveThePcKeys) {
  const std::vector<Case> cases = {
      {"Enter", SDLK_RETURN, KMOD_NONE, nullptr, {keys::kEnter}},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, nullptr, {keys::kEnter}},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, nullptr, {keys::kEscape}},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, {keys::kBackspace}},
      {"Tab", SDLK_TAB, KMOD_NONE, nullptr, {keys::kTab}},
      {"Up", SDLK_UP, KMOD_NONE, nullptr, {keys::kUp}},
      {"Left", SDLK_LEFT, KMOD_SHIFT, nullptr, {keys::kLeft}},
      {"Right", SDLK_RIGHT, KMOD_NUM, nullptr, {keys::kRight}},
      {"Down", SDLK_DOWN, KMOD_NONE, nullptr, {keys::kDown}},
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, nullptr, {keys::kUp}},
      {"keypad 4, Num Lock off", SDLK_KP_4, KMOD_NONE, nullptr, {keys::kLeft}},
      {"keypad 6, Num Lock off", SDLK_KP_6, KMOD_NONE, nullptr, {keys::kRight}},
      {"keypad 2, Num Lock off", SDLK_KP_2, KMOD_NONE, nullptr, {keys::kDown}},
      {"keypad 7, Num Lock off", SDLK_KP_7, KMOD_NONE, nullptr, {keys::kHome}},
      {"keypad 9, Num Lock off", SDLK_KP_9, KMOD_NONE, nullptr, {keys::kPageUp}},
      {"keypad 1, Num Lock off", SDLK_KP_1, KMOD_NONE, nullptr, {keys::kEnd}},
      {"keypad 3, Num Lock off", SDLK_KP_3, KMOD_NONE, nullptr, {keys::kPageDown}},
      {"keypad 0, Num Lock off", SDLK_KP_0, KMOD_NONE, nullptr, {keys::kInsert}},
      {"keypad ., Num Lock off", SDLK_KP_PERIOD, KMOD_NONE, nullptr, {keys::kDelete}},
      // With Num Lock on the digit comes as text, so the press itself gives nothing.
      {"keypad 8, Num Lock on", SDLK_KP_8, KMOD_NUM, nullptr, {}},
      {"keypad 5, Num Lock off", SDLK_KP_5, KMOD_NONE, nullptr, {}},
      {"F1", SDLK_F1, KMOD_NONE, nullptr, {keys::Function(1)}},
      {"F10", SDLK_F10, KMOD_NONE, nullptr, {KeyText::Extended(68)}},
      {"F11", SDLK_F11, KMOD_NONE, nullptr, {}},
      {"Home", SDLK_HOME, KMOD_NONE, nullptr, {KeyText::Extended(71)}},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, nullptr, {KeyText::Extended(73)}},
      {"End", SDLK_END, KMOD_NONE, nullptr, {KeyText::Extended(79)}},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, nullptr, {KeyText::Extended(81)}},
      {"Ins", SDLK_INSERT, KMOD_NONE, nullptr, {KeyText::Extended(82)}},
      {"Del", SDLK_DELETE, KMOD_NONE, nullptr, {KeyText::Extended(83)}},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, nullptr, {KeyText::Ordinary(1)}},
      {"Ctrl+Z", SDLK_z, KMOD_RCTRL, nullptr, {KeyText::Ordinary(26)}},
      {"AltGr chord with Ctrl", SDLK_q, KMOD_LCTRL | KMOD_RALT, nullptr, {}},
      // A printable key's press gives nothing: its character follows as text.
      {"letter press", SDLK_a, KMOD_NONE, nullptr, {}},
      {"space press", SDLK_SPACE, KMOD_NONE, nullptr, {}},
      {"letter", 0, 0, "a", {keys::Char('a')}},
      {"space", 0, 0, " ", {keys::Char(' ')}},
      {"digit", 0, 0, "5", {keys::Char('5')}},
      {"a-umlaut", 0, 0, "\xC3\xA4", {KeyText::Ordinary(0x84)}},
      {"O-umlaut and a letter", 0, 0, "\xC3\x96x", {KeyText::Ordinary(0x99), keys::Char('x')}},
      {"euro sign, not in the code page", 0, 0, "\xE2\x82\xAC", {}},
      {"pound sign", 0, 0, "\xC2\xA3", {KeyText::Ordinary(0x9C)}},
      {"broken sequence then a letter", 0, 0, "\xC3z", {keys::Char('z')}},
      {"control character in text", 0, 0, "\r", {}},
  };
  // The name tells which row failed, and the remaining rows still run after a failure.
  for (const Case& c : cases) EXPECT_EQ(Show(Mapped(c)), Show(c.expected)) << c.name;
}

// The keys the window keeps for itself, and only those.
TEST(WindowKeys, FullscreenAndScreenshotKeysAndNothingElse) {
  struct Row {
    const char* what;
    SDL_Keycode key;
    Uint16 modifiers;
    // kNone means the window leaves the key to the game.
    WindowKey own;
  };
  // Right Alt by itself counts as Alt, but together with KMOD_MODE it is AltGr and Enter stays
  // with the game. The Num Lock bit must not matter, so F11 acts the same with it set.
  const Row rows[] = {
      {"F11", SDLK_F11, KMOD_NONE, WindowKey::kToggleFullscreen},
      {"F11 with Num Lock", SDLK_F11, KMOD_NUM, WindowKey::kToggleFullscreen},
      {"left Alt+Enter", SDLK_RETURN, KMOD_LALT, WindowKey::kToggleFullscreen},
      {"right Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, WindowKey::kToggleFullscreen},
      {"F12", SDLK_F12, KMOD_NONE, WindowKey::kScreenshot},
      {"Enter is the game's", SDLK_RETURN, KMOD_NONE, WindowKey::kNone},
      {"AltGr+Enter is the game's", SDLK_RETURN, KMOD_RALT | KMOD_MODE, WindowKey::kNone},
      {"Ctrl+Enter is the game's", SDLK_RETURN, KMOD_LCTRL, WindowKey::kNone},
      {"F10 is the game's", SDLK_F10, KMOD_NONE, WindowKey::kNone},
      {"Alt+a is the game's", SDLK_a, KMOD_LALT, WindowKey::kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WindowKeyFor(row.key, row.modifiers), row.own) << row.what;
  }
}

}  // namespace
}  // namespace snirkel
