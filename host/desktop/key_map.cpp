#include "host/desktop/key_map.h"

#include <cstdint>
#include <optional>

#include "machine/cp437.h"
#include "machine/utf8.h"

namespace snirkel {
namespace {

struct KeyPair {
  SDL_Keycode key;
  KeyText text;
};

constexpr KeyPair kOwnKeys[] = {
    {SDLK_RETURN, keys::kEnter},        {SDLK_KP_ENTER, keys::kEnter}, {SDLK_ESCAPE, keys::kEscape},
    {SDLK_BACKSPACE, keys::kBackspace}, {SDLK_TAB, keys::kTab},        {SDLK_UP, keys::kUp},
    {SDLK_LEFT, keys::kLeft},           {SDLK_RIGHT, keys::kRight},    {SDLK_DOWN, keys::kDown},
    {SDLK_HOME, keys::kHome},           {SDLK_PAGEUP, keys::kPageUp},  {SDLK_END, keys::kEnd},
    {SDLK_PAGEDOWN, keys::kPageDown},   {SDLK_INSERT, keys::kInsert},  {SDLK_DELETE, keys::kDelete},
};

// With Num Lock off the keypad's digits are the cursor keys; with it on they type digits,
// which arrive as text.
constexpr KeyPair kKeypadCursorKeys[] = {
    {SDLK_KP_8, keys::kUp},          {SDLK_KP_4, keys::kLeft},     {SDLK_KP_6, keys::kRight},
    {SDLK_KP_2, keys::kDown},        {SDLK_KP_7, keys::kHome},     {SDLK_KP_9, keys::kPageUp},
    {SDLK_KP_1, keys::kEnd},         {SDLK_KP_3, keys::kPageDown}, {SDLK_KP_0, keys::kInsert},
    {SDLK_KP_PERIOD, keys::kDelete},
};

template <std::size_t N>
std::optional<KeyText> Find(const KeyPair (&pairs)[N], SDL_Keycode key) {
  for (const KeyPair& pair : pairs) {
    if (pair.key == key) return pair.text;
  }
  return std::nullopt;
}

}  // namespace

WindowKey WindowKeyFor(SDL_Keycode key, Uint16 modifiers) {
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  // AltGr, a character shift on many layouts, is not Alt.
  if (enter && (modifiers & KMOD_ALT) && !(modifiers & KMOD_MODE)) {
    return WindowKey::kToggleFullscreen;
  }
  if (key == SDLK_F11) return WindowKey::kToggleFullscreen;
  if (key == SDLK_F12) return WindowKey::kScreenshot;
  return WindowKey::kNone;
}

KeyText KeyFromKeyDown(SDL_Keycode key, Uint16 modifiers) {
  if (std::optional<KeyText> own = Find(kOwnKeys, key)) return *own;
  if (key >= SDLK_F1 && key <= SDLK_F10) return keys::Function(key - SDLK_F1 + 1);
  if (!(modifiers & KMOD_NUM)) {
    if (std::optional<KeyText> cursor = Find(kKeypadCursorKeys, key)) return *cursor;
  }
  // Ctrl+letter types no text; a PC gives the control codes 1 to 26 for it. AltGr chords
  // that happen to include Ctrl type their character as text.
  if ((modifiers & KMOD_CTRL) && !(modifiers & (KMOD_ALT | KMOD_MODE)) && key >= SDLK_a &&
      key <= SDLK_z) {
    return KeyText::Ordinary(static_cast<std::uint8_t>(key - SDLK_a + 1));
  }
  return {};
}

std::vector<KeyText> KeysFromText(std::string_view utf8) {
  std::vector<KeyText> typed;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> point = NextCodePoint(utf8, pos);
    // Control characters come from their key presses, never twice.
    if (!point || *point < 0x20 || *point == 0x7F) continue;
    if (std::optional<std::uint8_t> code = UnicodeToCp437(*point)) {
      typed.push_back(KeyText::Ordinary(*code));
    }
  }
  return typed;
}

}  // namespace snirkel
