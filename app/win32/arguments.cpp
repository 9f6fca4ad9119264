#include "app/arguments.h"

#include <windows.h>
// shellapi.h takes its types from windows.h.
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "files/win32/win32_failure.h"

namespace snirkel {

std::optional<std::vector<std::string>> Utf8ArgumentsOf(const wchar_t* commandLine) {
  int count = 0;
  // CommandLineToArgvW returns the pointers and their strings as one block, so a single LocalFree
  // releases it all, also when a push_back throws.
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> split(
      CommandLineToArgvW(commandLine, &count), &LocalFree);
  if (!split) return std::nullopt;
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(split.get()[i]));
  return arguments;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::optional<std::vector<std::string>> arguments = Utf8ArgumentsOf(GetCommandLineW());
  if (!arguments) arguments.emplace(argv, argv + argc);
  // "/?" asks every Windows program for its help, wherever it stands; no file has that name.
  if (std::find(arguments->begin() + (arguments->empty() ? 0 : 1), arguments->end(), "/?") !=
      arguments->end()) {
    return {arguments->front(), "--help"};
  }
  return std::move(*arguments);
}

}  // namespace snirkel
