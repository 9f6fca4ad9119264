// Any DOS path: the mapping never leaves the drive's root folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/dos_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view root = "/drive/c";
  const auto mapped =
      snirkel::MapDosPath(std::string_view(reinterpret_cast<const char*>(data), size), root);
  if (!mapped) return 0;
  if (mapped->compare(0, root.size(), root) != 0) std::abort();
  if (mapped->size() > root.size() && (*mapped)[root.size()] != '/') std::abort();
  // No component may climb out or hide a NUL.
  const std::string rest = mapped->substr(root.size());
  if (rest.find("/../") != std::string::npos || rest.ends_with("/..") ||
      rest.find('\0') != std::string::npos) {
    std::abort();
  }
  return 0;
}
