#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/screen.h"
#include "tests/support/picture.h"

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

// The PNG files in `folder`, sorted, once there are `count` of them or `timeout` has passed.
std::vector<std::string> AwaitPngs(const std::string& folder, std::size_t count,
                                   std::chrono::milliseconds timeout);

// What keeps the file at `path` from being a screenshot of `expected`: a 640x480 PNG of 4-bit
// indices into the VGA palette, pixel for pixel the same. Empty when it is one.
std::string ScreenshotDifferences(const std::string& path, const Picture& expected);

}  // namespace snirkel::testing
