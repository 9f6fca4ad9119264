#include <shlobj.h>
#include <windows.h>

#include "console/sdl/screenshot.h"
#include "console/win32/win32_failure.h"

namespace snirkel {

// The user's Pictures folder, wherever the user moved it; else the state folder.
std::string ScreenshotFolder(const EnvironmentLookup&, const std::string& stateFolder) {
  PWSTR known = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &known) == S_OK) {
    folder = Utf8FromWide(known);
  }
  CoTaskMemFree(known);
  return folder.empty() ? stateFolder : folder;
}

}  // namespace snirkel
