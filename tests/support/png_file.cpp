/*
 * Loads PNG files through libpng and holds them against an expected picture. ReadPng turns a file
 * into its size, palette and one byte per pixel; ScreenshotDifferences takes that result through
 * format, palette and pixels in that order, because palette indices can stand for colours only
 * once the palette itself is known. AwaitPngs polls a folder for files that appear while the test
 * waits. Failures travel back as text that starts with the path.
 */
#include "tests/support/png_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <thread>

namespace snirkel::testing {
namespace {

// libpng requires an error handler not to return. The message goes into the string given to
// png_create_read_struct, and the jump lands at the setjmp in ReadPng, which then sees a nonzero
// value and skips the reading.
void Fail(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<PngFile> ReadPng(const std::string& path, std::string& error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string reason = "not a PNG file";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, &Fail, &IgnoreWarning);
  png_infop info = png_create_info_struct(png);
  std::optional<PngFile> result;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, in);
    png_read_info(png, info);
    PngFile file;
    file.width = static_cast<int>(png_get_image_width(png, info));
    file.height = static_cast<int>(png_get_image_height(png, info));
    file.depth = png_get_bit_depth(png, info);
    file.colourType = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int colours = 0;
    // The palette array belongs to libpng's structs, so its entries are copied before those are
    // destroyed. An image without a palette leaves the vector empty.
    if (png_get_PLTE(png, info, &palette, &colours) != 0) {
      for (int i = 0; i < colours; ++i) {
        file.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
      }
    }
    // Packing spreads pixels of under 8 bits to a byte each without scaling the value. It must be
    // set before png_read_update_info so that png_get_rowbytes counts unpacked bytes: 640 for a
    // 640 pixel row of 4-bit indices, not 320. The depth was taken earlier and still says 4.
    png_set_packing(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(file.height));
    std::vector<png_bytep> rows;
    // The rows point into one block, so the pixels end up contiguous, row by row.
    for (int y = 0; y < file.height; ++y) rows.push_back(&bytes[rowBytes * y]);
    png_read_image(png, rows.data());
    file.pixels = std::move(bytes);
    result = std::move(file);
  }
  // Both the normal path and the jump out of Fail come through here, so the structs and the file
  // are released either way.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  if (!result) error = path + ": " + reason;
  return result;
}

std::vector<std::string> AwaitPngs(const std::string& folder, std::size_t count,
                                   std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::vector<std::string> found;
  for (;;) {
    found.clear();
    std::error_code missing;
    // With the error code, a folder that does not exist yet lists as empty instead of throwing,
    // and the polling goes on.
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
      if (entry.path().extension() == ".png") found.push_back(entry.path().string());
    }
    // The test comes after the listing, so even a zero timeout looks once. After a timeout the
    // caller may get fewer than `count` files.
    if (found.size() >= count || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string ScreenshotDifferences(const std::string& path, const Picture& expected) {
  std::string error;
  const std::optional<PngFile> png = ReadPng(path, error);
  if (!png) return error;
  std::ostringstream said;
  if (png->width != Screen::kWidth || png->height != Screen::kHeight || png->depth != 4 ||
      png->colourType != PNG_COLOR_TYPE_PALETTE) {
    said << path << ": " << png->width << "x" << png->height << ", depth " << png->depth
         << ", colour type " << png->colourType << "\n";
    return said.str();
  }
  // The sixteen colours of the VGA's text palette, written out here rather than taken from
  // the table the program draws with.
  constexpr std::uint32_t kColours[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  if (png->palette.size() != std::size(kColours)) {
    said << path << ": " << png->palette.size() << " colours\n";
    return said.str();
  }
  for (std::size_t i = 0; i < std::size(kColours); ++i) {
    const Rgb& got = png->palette[i];
    // For example 0xAA5500 splits into red 0xAA, green 0x55 and blue 0x00.
    const Rgb want{static_cast<std::uint8_t>(kColours[i] >> 16),
                   static_cast<std::uint8_t>(kColours[i] >> 8 & 0xFF),
                   static_cast<std::uint8_t>(kColours[i] & 0xFF)};
    // A wrong colour is noted without returning, so the pixels are compared too and one run
    // reports both.
    if (got.r != want.r || got.g != want.g || got.b != want.b)
      said << "colour " << i << " differs\n";
  }
  const Picture saved{png->width, png->height, {png->pixels.begin(), png->pixels.end()}};
  said << Differences(expected, saved);
  return said.str().empty() ? std::string() : path + ":\n" + said.str();
}

}  // namespace snirkel::testing
