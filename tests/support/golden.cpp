/*
 * Checks screens against PNG files and answers in text, where empty means a match or a successful
 * write. LoadFile turns a file into a picture of colour indexes and refuses other formats, so a
 * comparison never runs on indexes with another meaning. Golden keeps what it loaded by name,
 * while CheckPictureFile reads its file at each call.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "picture/screen_picture.h"
#include "tests/support/png_file.h"

namespace snirkel::testing {
namespace {

std::string PathOf(const std::string& name) {
  return std::string(SNIRKEL_GOLDEN_DIR) + "/" + name + ".png";
}

std::string LoadFile(const std::string& path, Picture& picture) {
  std::string error;
  const std::optional<PngFile> file = ReadPng(path, error);
  if (!file) return error;
  // Pixels are compared by index, so the palette must agree in order as well as in content. The
  // four-iterator form also turns down a palette of another length.
  const bool vgaPalette =
      std::equal(file->palette.begin(), file->palette.end(), kVgaPalette.begin(), kVgaPalette.end(),
                 [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; });
  if (file->width != Screen::kWidth || file->height != Screen::kHeight || file->depth != 4 ||
      file->colourType != PNG_COLOR_TYPE_PALETTE || !vgaPalette) {
    return path + " is no 640x480 4-bit picture in the VGA palette";
  }
  picture = {file->width, file->height, {file->pixels.begin(), file->pixels.end()}};
  return "";
}

std::string Load(const std::string& name, Picture& picture) {
  return LoadFile(PathOf(name), picture);
}

std::string Save(const std::string& path, const Screen& screen) {
  std::string error;
  return SaveScreenPicture(screen, path, error) ? "" : path + ": " + error;
}

}  // namespace

Picture Golden(const std::string& name) {
  // Read once a run: the window tests compare with them over and over.
  static std::map<std::string, Picture> loaded;
  if (const auto found = loaded.find(name); found != loaded.end()) return found->second;
  Picture picture;
  const std::string error = Load(name, picture);
  // A failed load is not kept, so each later call tries again and fails the test again.
  // ADD_FAILURE lets the test run on, and Differences then reports the empty picture as no screen.
  if (!error.empty()) {
    ADD_FAILURE() << "golden picture " << name << ": " << error;
    return {};
  }
  return loaded[name] = picture;
}

std::string CheckGolden(const std::string& name, const Screen& screen) {
  // Only the variable's presence counts: set to 0 it still writes.
  if (std::getenv("SNIRKEL_UPDATE_GOLDENS") != nullptr) return Save(PathOf(name), screen);
  return Differences(Golden(name), PictureOf(screen));
}

std::string CheckPictureFile(const std::string& path, const Screen& screen) {
  if (std::getenv("SNIRKEL_UPDATE_GOLDENS") != nullptr) return Save(path, screen);
  Picture picture;
  const std::string error = LoadFile(path, picture);
  return error.empty() ? Differences(picture, PictureOf(screen)) : error;
}

}  // namespace snirkel::testing
