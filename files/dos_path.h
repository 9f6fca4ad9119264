#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snirkel {

// The host path of an absolute path on drive C:, whose root is the host folder
// `driveCRoot`. Names are kept as written; "." is dropped and ".." stops at the drive's
// root. Other drives, relative paths, empty paths and NUL bytes give nullopt.
std::optional<std::string> MapDosPath(std::string_view dosPath, std::string_view driveCRoot);

}  // namespace snirkel
