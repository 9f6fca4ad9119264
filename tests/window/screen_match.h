#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace snirkel::testing {

// The text cells where `shown` (colour indices, -1 for no VGA colour) differs from
// `expected`, one line each with the first differing pixel; empty when they agree.
std::string Differences(const Screen& expected, const std::vector<int>& shown);

}  // namespace snirkel::testing
