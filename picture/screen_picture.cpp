/*
 * Makes the whole PNG in memory before the file is touched, so a failed encoding writes nothing.
 */
#include "picture/screen_picture.h"

#include "files/saved_file.h"
#include "picture/indexed_png.h"

namespace snirkel {

bool SaveScreenPicture(const Screen& screen, const std::string& path, std::string& error) {
  std::string png;
  return EncodeScreenPng(screen, png, error) && SaveWholeFile(path, png, error);
}

}  // namespace snirkel
