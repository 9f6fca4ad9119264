#pragma once

#include <string>

namespace snirkel::testing {

// The whole file as it stands; empty when it cannot be read.
std::string FileBytes(const std::string& path);

}  // namespace snirkel::testing
