#include "tests/support/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace snirkel::testing {
namespace {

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
    if (png_get_PLTE(png, info, &palette, &colours) != 0) {
      for (int i = 0; i < colours; ++i) {
        file.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
      }
    }
    png_set_packing(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(file.height));
    std::vector<png_bytep> rows;
    for (int y = 0; y < file.height; ++y) rows.push_back(&bytes[rowBytes * y]);
    png_read_image(png, rows.data());
    file.pixels = std::move(bytes);
    result = std::move(file);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  if (!result) error = path + ": " + reason;
  return result;
}

}  // namespace snirkel::testing
