#pragma once

#include <string>
#include <string_view>

namespace snirkel {

// Makes the file at `path` hold exactly `bytes`, as ReplaceFile does, for a file the user
// named on a command line. False with the reason in words, which do not name the path.
bool SaveWholeFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace snirkel
