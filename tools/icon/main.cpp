// Draws the program's icon at each size asked for, in the game's own colours: a green
// snake turning towards a yellow food on black, inside the red border of the playfield.
// Writes DIR/<size>x<size>/apps/snirkel.png, the hicolor theme's layout.
// Usage: snirkel_icon DIR SIZE...   (each size a multiple of 16)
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

bool WriteIcon(const std::string& folder, int size) {
  const int square = size / kGrid;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      pixels[static_cast<std::size_t>(y) * size + x] = Colour(kPicture[y / square][x / square]);
    }
  }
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
  // Into the build's own folder, where nothing is but what the build put.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) std::fprintf(stderr, "snirkel_icon: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
    return 2;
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
