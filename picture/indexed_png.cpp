/*
 * Encodes colour indices as a palette PNG in memory through libpng. EncodeIndexedPng prepares the
 * palette and the row pointers, creates the writer and calls Write, which makes the encoding calls
 * in order while OnWrite appends their output to the string. When libpng meets an error, OnError
 * keeps its text in the Failure and jumps back into Write, which returns false.
 */
#include "picture/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

namespace snirkel {
namespace {

struct Failure {
  std::jmp_buf jump;
  char message[128] = "";
};

// libpng reports its errors through a callback that must not return.
void OnError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  // Copied before the jump, as the text may lie in a stack frame that the jump discards. Longer
  // messages are cut to 127 characters.
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Without a handler libpng would print its warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    out->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  // Jumped out of only once the handler is left.
  if (!stored) png_error(png, "out of memory");
}

// The string needs no flushing, but with no function given libpng may fall back on one that
// expects a FILE.
void OnFlush(png_structp) {}

// Everything that can long-jump out stays in here, with no object that has a destructor.
bool Write(png_structp png, png_infop info, std::string& out, int width, int height,
           png_bytepp rows, const png_color* colours, int colourCount, Failure& failure) {
  // Set before the encoding starts, and good only while this function runs, so the calls that may
  // jump have to stay inside it.
  if (setjmp(failure.jump) != 0) return false;
  png_set_write_fn(png, &out, &OnWrite, &OnFlush);
  // The depth of 4 bits limits the palette to 16 colours.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, colourCount);
  png_write_info(png, info);
  png_set_packing(png);  // one index per byte in, two per byte out
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool EncodeIndexedPng(int width, int height, const std::uint8_t* pixels,
                      std::span<const Rgb> palette, std::string& png, std::string& error) {
  // The vectors live here and not in Write, since a jump out of libpng would skip their
  // destructors.
  std::vector<png_color> colours;
  for (const Rgb& c : palette) colours.push_back({c.r, c.g, c.b});
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y) {
    // libpng's signature wants pointers to non-const, though writing only reads the rows.
    rows.push_back(const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width));
  }
  // OnWrite only appends, so old contents would end up in front of the PNG. After a failure the
  // string may hold part of one.
  png.clear();
  Failure failure;
  png_structp writer =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, &OnError, &OnWarning);
  png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&writer, nullptr);
    error = "out of memory";
    return false;
  }
  const bool written = Write(writer, info, png, width, height, rows.data(), colours.data(),
                             static_cast<int>(colours.size()), failure);
  // Reached after success and failure alike, so the writer is freed either way.
  png_destroy_write_struct(&writer, &info);
  if (!written) error = failure.message;
  return written;
}

bool EncodeScreenPng(const Screen& screen, std::string& png, std::string& error) {
  return EncodeIndexedPng(Screen::kWidth, Screen::kHeight, screen.Pixels(), kVgaPalette, png,
                          error);
}

}  // namespace snirkel
