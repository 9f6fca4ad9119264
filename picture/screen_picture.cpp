#include "console/sdl/screen_picture.h"

#include "console/saved_file.h"
#include "console/sdl/indexed_png.h"

namespace snirkel {

bool SaveScreenPicture(const Screen& screen, const std::string& path, std::string& error) {
  std::string png;
  return EncodeScreenPng(screen, png, error) && SaveWholeFile(path, png, error);
}

}  // namespace snirkel
