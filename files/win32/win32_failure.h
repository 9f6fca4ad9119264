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

// A UTF-8 host path for the wide calls. A long path (\\?\) is taken as written, so its
// separators are made backslashes and a doubled one single; any other path means the same.
std::wstring WidePath(std::string_view path);

}  // namespace snirkel
