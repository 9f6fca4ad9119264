#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace snirkel {

// Host paths are UTF-8 strings everywhere in the program. A path made from a plain string
// takes it in the system's own code page on Windows, which mangles every name outside
// ASCII (a user called José); these go through UTF-8 on every host.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace snirkel
