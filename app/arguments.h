#pragma once

#include <optional>
#include <string>
#include <vector>

namespace snirkel {

// The program's arguments in UTF-8, its own name first. On Windows (win32/arguments.cpp) the
// C runtime's argv holds them in the system's code page, which loses every character outside
// it; they are taken from the wide command line instead, and from argv only when Windows
// cannot split that.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// A command line split as Windows splits it, each argument in UTF-8 (Windows only).
std::optional<std::vector<std::string>> Utf8ArgumentsOf(const wchar_t* commandLine);

}  // namespace snirkel
