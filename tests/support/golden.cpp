#include "tests/support/golden.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "console/sdl/indexed_png.h"
#include "tests/support/png_file.h"

namespace snirkel::testing {
namespace {

std::string PathOf(const std::string& name) {
  return std::string(SNIRKEL_GOLDEN_DIR) + "/" + name + ".png";
}

std::string Load(const std::string& name, Picture& picture) {
  std::string error;
  const std::optional<PngFile> file = ReadPng(PathOf(name), error);
  if (!file) return error;
  const bool vgaPalette =
      std::equal(file->palette.begin(), file->palette.end(), kVgaPalette.begin(), kVgaPalette.end(),
                 [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; });
  if (file->width != Screen::kWidth || file->height != Screen::kHeight || file->depth != 4 ||
      file->colourType != PNG_COLOR_TYPE_PALETTE || !vgaPalette) {
    return PathOf(name) + " is no 640x480 4-bit picture in the VGA palette";
  }
  picture = {file->width, file->height, {file->pixels.begin(), file->pixels.end()}};
  return "";
}

std::string Save(const std::string& name, const Screen& screen) {
  std::FILE* out = std::fopen(PathOf(name).c_str(), "wb");
  if (out == nullptr) return PathOf(name) + ": " + std::strerror(errno);
  std::string error;
  const bool written =
      WriteIndexedPng(out, Screen::kWidth, Screen::kHeight, screen.Pixels(), kVgaPalette, error);
  if (std::fclose(out) != 0 && written) error = "cannot finish the file";
  return error.empty() ? "" : PathOf(name) + ": " + error;
}

}  // namespace

Picture Golden(const std::string& name) {
  // Read once a run: the window tests compare with them over and over.
  static std::map<std::string, Picture> loaded;
  if (const auto found = loaded.find(name); found != loaded.end()) return found->second;
  Picture picture;
  const std::string error = Load(name, picture);
  if (!error.empty()) {
    ADD_FAILURE() << "golden picture " << name << ": " << error;
    return {};
  }
  return loaded[name] = picture;
}

std::string CheckGolden(const std::string& name, const Screen& screen) {
  if (std::getenv("SNIRKEL_UPDATE_GOLDENS") != nullptr) return Save(name, screen);
  return Differences(Golden(name), PictureOf(screen));
}

}  // namespace snirkel::testing
