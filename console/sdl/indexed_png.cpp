/*
 * Writes a picture through libpng and turns libpng's error jumps into a false return with a
 * reason. WriteIndexedPng owns the libpng structs and the row and colour tables, Write makes the
 * calls that may jump, and OnError brings control back to the setjmp there. SaveScreenPicture
 * opens and closes the file around them.
 */
#include "console/sdl/indexed_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace snirkel {
namespace {

// Given to libpng as its error pointer; OnError fills message before it jumps.
struct Failure {
  std::jmp_buf jump;
  char message[128] = "";
};

// libpng reports its errors through a callback that must not return.
void OnError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Without a handler of ours, libpng would print its warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

// Everything that can long-jump out stays in here, with no object that has a destructor.
bool Write(png_structp png, png_infop info, std::FILE* out, int width, int height, png_bytepp rows,
           const png_color* colours, int colourCount, Failure& failure) {
  // Must come before the libpng calls below: a jump from any of them lands here with 1.
  if (setjmp(failure.jump) != 0) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, colourCount);
  png_write_info(png, info);
  // Indexes 3 and 12 side by side become the byte 0x3C.
  png_set_packing(png);  // one index per byte in, two per byte out
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WriteIndexedPng(std::FILE* out, int width, int height, const std::uint8_t* pixels,
                     std::span<const Rgb> palette, std::string& error) {
  Failure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, &OnError, &OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Catches a failure of either creation; png_destroy_write_struct accepts a null png.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  // The vectors live here and not in Write, so a jump skips no destructor of theirs.
  std::vector<png_color> colours;
  for (const Rgb& c : palette) colours.push_back({c.r, c.g, c.b});
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y) {
    // libpng wants non-const rows but packs a copy of each, so the caller's pixels stay unchanged.
    rows.push_back(const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width));
  }
  const bool written = Write(png, info, out, width, height, rows.data(), colours.data(),
                             static_cast<int>(colours.size()), failure);
  png_destroy_write_struct(&png, &info);
  if (!written) error = failure.message;
  return written;
}

bool SaveScreenPicture(const Screen& screen, const std::string& path, std::string& error) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written =
      WriteIndexedPng(out, Screen::kWidth, Screen::kHeight, screen.Pixels(), kVgaPalette, error);
  // Buffered bytes may meet a full disk only at fclose, so it is checked too; it also runs after a
  // failed write, whose own reason is kept.
  if (std::fclose(out) != 0 && written) {
    error = std::strerror(errno);
    return false;
  }
  return written;
}

}  // namespace snirkel
