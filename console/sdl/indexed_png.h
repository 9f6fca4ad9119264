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

// Saves the screen as a 640x480 16-colour PNG at `path`, over what is there. False with a
// reason.
bool SaveScreenPicture(const Screen& screen, const std::string& path, std::string& error);

}  // namespace snirkel
