#pragma once

#include <cstdint>
#include <optional>

namespace snirkel {

// The Unicode code point that a code page 437 byte shows.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 byte for a Unicode code point, if the code page has it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

}  // namespace snirkel
