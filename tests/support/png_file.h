#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"

namespace snirkel::testing {

// A PNG file as libpng reads it, the pixels unpacked to one byte each.
struct PngFile {
  int width = 0;
  int height = 0;
  int depth = 0;
  int colourType = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;  // row by row
};

// Nothing, with the reason in `error`, when the file is missing or no PNG.
std::optional<PngFile> ReadPng(const std::string& path, std::string& error);

}  // namespace snirkel::testing
