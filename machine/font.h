#pragma once

#include <array>
#include <cstdint>

namespace snirkel {

// One 8x16 glyph: a byte per pixel row, bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 16>;

// The code page 437 glyph of a byte, from the table made at build time.
const Glyph& Cp437Glyph(std::uint8_t code);

}  // namespace snirkel
