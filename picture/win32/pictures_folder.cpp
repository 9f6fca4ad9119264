#include <shlobj.h>
#include <windows.h>

#include "picture/screenshot.h"

namespace snirkel {
namespace {

std::string Utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminating NUL
  return narrow;
}

}  // namespace

// The user's Pictures folder, wherever the user moved it; else, as on Linux when it is no
// folder (Windows finds a file in its place all the same), the state folder.
std::string ScreenshotFolder(const EnvironmentLookup&, const std::string& stateFolder) {
  PWSTR known = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &known) == S_OK) {
    const DWORD attributes = GetFileAttributesW(known);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      folder = Utf8(known);
    }
  }
  CoTaskMemFree(known);
  return folder.empty() ? stateFolder : folder;
}

}  // namespace snirkel
