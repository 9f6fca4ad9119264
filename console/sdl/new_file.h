#pragma once

#include <cstdio>
#include <string>

namespace snirkel {

// Creates `path` as a new file, never over another, and gives a stream to write it with.
// Null when it cannot: `taken` when a file of that name is there already, else a reason in
// `error` that names the path.
std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error);

}  // namespace snirkel
