#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "console/screen.h"

namespace snirkel {

// Writes a 4-bit palette PNG of `width` x `height` pixels, one colour index (0-15) per byte
// of `pixels`, row by row, with `palette` as its PLTE. False with a reason on failure.
bool WriteIndexedPng(std::FILE* out, int width, int height, const std::uint8_t* pixels,
                     std::span<const Rgb> palette, std::string& error);

}  // namespace snirkel
