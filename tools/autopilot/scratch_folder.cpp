/*
 * Makes a uniquely named temporary folder on construction and removes it with its contents on
 * destruction.
 */
#include "tools/autopilot/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace snirkel {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "snirkel-play-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder in " + pattern);
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace snirkel
