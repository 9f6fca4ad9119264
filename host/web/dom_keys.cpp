#include "host/web/dom_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "machine/cp437.h"
#include "machine/utf8.h"

namespace snirkel {
namespace {

// The browser already gives the keypad's cursor keys by these names when Num Lock is off.
constexpr std::array<std::pair<std::string_view, KeyText>, 18> kNamedKeys = {{
    {"Enter", keys::kEnter},
    {"Escape", keys::kEscape},
    {"Backspace", keys::kBackspace},
    {"Tab", keys::kTab},
    {"ArrowUp", keys::kUp},
    {"ArrowLeft", keys::kLeft},
    {"ArrowRight", keys::kRight},
    {"ArrowDown", keys::kDown},
    {"Home", keys::kHome},
    {"PageUp", keys::kPageUp},
    {"End", keys::kEnd},
    {"PageDown", keys::kPageDown},
    {"Insert", keys::kInsert},
    {"Delete", keys::kDelete},
    // Old browsers' names for the same keys.
    {"Up", keys::kUp},
    {"Left", keys::kLeft},
    {"Right", keys::kRight},
    {"Down", keys::kDown},
}};

// The one code point a key value of a single character holds.
std::optional<char32_t> SingleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  std::size_t pos = 0;
  const std::optional<char32_t> point = NextCodePoint(utf8, pos);
  if (pos != utf8.size()) return std::nullopt;
  return point;
}

}  // namespace

KeyText KeyFromDomKey(std::string_view key, DomModifiers modifiers) {
  // A PC keyboard has no such key; the chords are the browser's and the system's.
  if (modifiers.meta) return {};
  for (const auto& [name, text] : kNamedKeys) {
    if (key == name) return text;
  }
  if (key == "F10") return keys::Function(10);
  if (key.size() == 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    return keys::Function(key[1] - '0');
  }
  const std::optional<char32_t> point = SingleCodePoint(key);
  if (!point || *point < 0x20 || *point == 0x7F) return {};
  // Ctrl+letter gives the control codes 1 to 26, as on a PC. AltGr chords report Ctrl and Alt
  // together and type their character.
  const char32_t lower = *point | 0x20;
  if (modifiers.ctrl && !modifiers.alt && lower >= 'a' && lower <= 'z') {
    return KeyText::Ordinary(static_cast<std::uint8_t>(lower - 'a' + 1));
  }
  if (const std::optional<std::uint8_t> code = UnicodeToCp437(*point)) {
    return KeyText::Ordinary(*code);
  }
  return {};
}

}  // namespace snirkel
