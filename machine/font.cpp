#include "machine/font.h"

#include <cstddef>

namespace snirkel {
namespace {

constexpr std::size_t kGlyphCount = 256;

// Written at build time from the system's console font; one row byte per pixel row.
constexpr std::uint8_t kRows[] = {
#include "font_cp437.inc"
};
static_assert(sizeof(kRows) == kGlyphCount * sizeof(Glyph), "font_cp437.inc must hold 256 glyphs");

constexpr std::array<Glyph, kGlyphCount> SplitGlyphs() {
  std::array<Glyph, kGlyphCount> glyphs{};
  for (std::size_t i = 0; i < sizeof(kRows); ++i) {
    glyphs[i / sizeof(Glyph)][i % sizeof(Glyph)] = kRows[i];
  }
  return glyphs;
}

constexpr std::array<Glyph, kGlyphCount> kGlyphs = SplitGlyphs();

}  // namespace

const Glyph& Cp437Glyph(std::uint8_t code) {
  return kGlyphs[code];
}

}  // namespace snirkel
