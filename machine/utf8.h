#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace snirkel {

// Decodes the UTF-8 sequence at `pos` (which must be inside `text`) and moves past it.
// A malformed or cut-off sequence gives nullopt; `pos` then stands after what was read.
inline std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  int extra = 0;
  char32_t point = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[pos]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (next & 0x3F);
    ++pos;
  }
  return point;
}

}  // namespace snirkel
