#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "machine/screen.h"

namespace snirkel {

// Encodes a 4-bit palette PNG of `width` x `height` pixels, one colour index (0-15) per byte
// of `pixels`, row by row, with `palette` as its PLTE, into `png`. False with a reason.
bool EncodeIndexedPng(int width, int height, const std::uint8_t* pixels,
                      std::span<const Rgb> palette, std::string& png, std::string& error);

// The screen as a 640x480 16-colour PNG.
bool EncodeScreenPng(const Screen& screen, std::string& png, std::string& error);

}  // namespace snirkel
