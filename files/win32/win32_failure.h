#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_failure.h"

namespace snirkel {

// The kind of failure a Windows error code (GetLastError) reports.
FileFailure FailureFromWin32Error(std::uint32_t error);

// UTF-8 to the UTF-16 that the wide Windows calls take. Empty for invalid UTF-8.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace snirkel
