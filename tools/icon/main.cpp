// Draws the program's icon at each size asked for, in the game's own colours: a green
// snake turning towards a yellow food on black, inside the red border of the playfield.
// Writes DIR/<size>x<size>/apps/snirkel.png, the hicolor theme's layout, or with --ico one
// Windows icon file holding every size.
// Usage: snirkel_icon DIR SIZE...   (each size a multiple of 16)
//        snirkel_icon --ico FILE SIZE...   (each from 16 to 256)
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/screen.h"
#include "picture/indexed_png.h"

namespace {

constexpr int kGrid = 16;
// One letter per square of the grid: R border (colour 4), G snake (2), Y food (14).
constexpr const char* kPicture[kGrid] = {
    "RRRRRRRRRRRRRRRR", "R..............R", "R..............R", "R.GGGGGGGGGG...R",
    "R.GGGGGGGGGG...R", "R.........GG...R", "R.........GG...R", "R.........GG...R",
    "R.........GG...R", "R.YY.GGGGGGG...R", "R.YY.GGGGGGG...R", "R..............R",
    "R..............R", "R..............R", "R..............R", "RRRRRRRRRRRRRRRR",
};

std::uint8_t Colour(char letter) {
  switch (letter) {
    case 'R':
      return 4;
    case 'G':
      return 2;
    case 'Y':
      return 14;
    default:
      return 0;
  }
}

// The picture's colour indices at `size` pixels a side, row by row from the top. A size
// that is no multiple of the grid gets squares a pixel apart in size.
std::vector<std::uint8_t> Draw(int size) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      pixels[static_cast<std::size_t>(y) * size + x] =
          Colour(kPicture[y * kGrid / size][x * kGrid / size]);
    }
  }
  return pixels;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  // Into the build's own folder, where nothing is but what the build put.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "snirkel_icon: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

bool WriteIcon(const std::string& folder, int size) {
  const std::vector<std::uint8_t> pixels = Draw(size);
  const std::string sized = std::to_string(size);
  const std::filesystem::path apps = std::filesystem::path(folder) / (sized + "x" + sized) / "apps";
  std::error_code made;
  std::filesystem::create_directories(apps, made);
  const std::string path = (apps / "snirkel.png").string();
  std::string png;
  std::string error;
  if (!snirkel::EncodeIndexedPng(size, size, pixels.data(), snirkel::kVgaPalette, png, error)) {
    std::fprintf(stderr, "snirkel_icon: cannot draw %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return WriteFile(path, png);
}

void Put16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

// The picture as an 8-bit RGBA PNG: the one kind of PNG Windows reads inside an icon.
bool RgbaPng(int size, const std::vector<std::uint8_t>& pixels, std::string& png) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(pixels.size() * 4);
  for (const std::uint8_t index : pixels) {
    const snirkel::Rgb& c = snirkel::kVgaPalette[index];
    rgba.insert(rgba.end(), {c.r, c.g, c.b, 0xff});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t bytes = 0;
  if (png_image_write_get_memory_size(image, bytes, 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "snirkel_icon: cannot draw %d px: %s\n", size, image.message);
    return false;
  }
  png.resize(bytes);
  if (png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "snirkel_icon: cannot draw %d px: %s\n", size, image.message);
    return false;
  }
  png.resize(bytes);
  return true;
}

// One image of an icon file: a 32-bit bitmap with its (empty) mask below 256 px, which
// every Windows reads, and a PNG at 256, as Windows' own icons keep it.
bool IcoImage(int size, std::string& image) {
  const std::vector<std::uint8_t> pixels = Draw(size);
  if (size >= 256) return RgbaPng(size, pixels, image);
  const std::uint32_t maskRow = static_cast<std::uint32_t>((size + 31) / 32 * 4);
  const std::uint32_t colourBytes = static_cast<std::uint32_t>(size) * size * 4;
  Put32(image, 40);
  Put32(image, static_cast<std::uint32_t>(size));
  Put32(image, static_cast<std::uint32_t>(size) * 2);  // the colours and the mask
  Put16(image, 1);
  Put16(image, 32);
  Put32(image, 0);
  Put32(image, colourBytes + maskRow * static_cast<std::uint32_t>(size));
  for (int i = 0; i < 4; ++i) Put32(image, 0);
  for (int y = size - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < size; ++x) {
      const snirkel::Rgb& c = snirkel::kVgaPalette[pixels[static_cast<std::size_t>(y) * size + x]];
      image.push_back(static_cast<char>(c.b));
      image.push_back(static_cast<char>(c.g));
      image.push_back(static_cast<char>(c.r));
      image.push_back(static_cast<char>(0xff));
    }
  }
  image.append(static_cast<std::size_t>(maskRow) * size, '\0');  // every pixel opaque
  return true;
}

bool WriteIco(const std::string& path, const std::vector<int>& sizes) {
  std::vector<std::string> images(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (!IcoImage(sizes[i], images[i])) return false;
  }
  std::string file;
  Put16(file, 0);
  Put16(file, 1);  // an icon, not a cursor
  Put16(file, static_cast<unsigned>(sizes.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    file.push_back(static_cast<char>(sizes[i] & 0xff));  // 256 is written 0
    file.push_back(static_cast<char>(sizes[i] & 0xff));
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, static_cast<std::uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) file += image;
  return WriteFile(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  const bool ico = argc > 1 && std::string(argv[1]) == "--ico";
  if (ico) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: snirkel_icon [--ico FILE | DIR] SIZE...\n");
    return 2;
  }
  if (ico) {
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      if (size < kGrid || size > 256) {
        std::fprintf(stderr, "snirkel_icon: %s is not from %d to 256\n", argv[i], kGrid);
        return 2;
      }
      sizes.push_back(size);
    }
    return WriteIco(argv[1], sizes) ? 0 : 1;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size % kGrid != 0) {
      std::fprintf(stderr, "snirkel_icon: %s is not a multiple of %d\n", argv[i], kGrid);
      return 2;
    }
    if (!WriteIcon(argv[1], size)) return 1;
  }
  return 0;
}
