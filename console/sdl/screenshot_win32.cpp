/*
 * Saves the screen as a PNG under a name not yet in use. SaveScreenshot tries numbered names until
 * one can be created, wraps the handle in a stream, has WriteIndexedPng fill it, and checks the
 * flush and the close. Once the file exists, a failure on the way deletes it, so no partial
 * picture is meant to stay behind.
 */
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>

#include "console/sdl/indexed_png.h"
#include "console/sdl/screenshot.h"
#include "console/win32/win32_failure.h"

namespace snirkel {
namespace {

// Enough for a burst of F12 presses within one second.
constexpr int kMaxNumber = 999;

std::string SystemMessage(DWORD error) {
  return "Windows error " + std::to_string(error);
}

}  // namespace

// The user's Pictures folder, wherever the user moved it; else the state folder.
std::string ScreenshotFolder(const EnvironmentLookup&, const std::string& stateFolder) {
  PWSTR known = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &known) == S_OK) {
    folder = Utf8FromWide(known);
  }
  // The shell wants this call after a failure as well; a null pointer is accepted.
  CoTaskMemFree(known);
  return folder.empty() ? stateFolder : folder;
}

std::optional<std::string> SaveScreenshot(const Screen& screen, const std::string& folder,
                                          std::time_t when, std::string& error) {
  std::tm local{};
  localtime_r(&when, &local);
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Number 0 is the plain name, so up to 1000 names are tried. CREATE_NEW claims a name in the
  // same step that tests it, so an existing picture is not overwritten.
  for (int number = 0; number <= kMaxNumber && handle == INVALID_HANDLE_VALUE; ++number) {
    path = folder + "\\" + ScreenshotName(local, number);
    handle = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a taken name is worth another number; any other failure would likely meet the next name
    // too, so it ends the search.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      error = path + ": " + SystemMessage(GetLastError());
      return std::nullopt;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    error = "every name for " + ScreenshotName(local, 0) + " is taken in " + folder;
    return std::nullopt;
  }
  // The stream owns the handle from here on.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* out = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (out == nullptr) {
    // _close also closes the handle under the descriptor, so just one of the two is called.
    if (fd < 0) CloseHandle(handle); else _close(fd);
    DeleteFileW(WideFromUtf8(path).c_str());
    error = path + ": cannot write to it";
    return std::nullopt;
  }
  std::string reason;
  bool written =
      WriteIndexedPng(out, Screen::kWidth, Screen::kHeight, screen.Pixels(), kVgaPalette, reason);
  // Pushes out what the stream still buffers, where a full disk may first show. An earlier reason
  // from WriteIndexedPng is kept.
  if (std::fflush(out) != 0 && written) {
    written = false;
    reason = "the disk took not all of it";
  }
  // Runs whether or not the write worked, and before the delete: the file was opened with share
  // mode 0 and cannot be deleted while open.
  if (std::fclose(out) != 0 && written) {
    written = false;
    reason = "the disk took not all of it";
  }
  if (!written) {
    DeleteFileW(WideFromUtf8(path).c_str());
    error = path + ": " + reason;
    return std::nullopt;
  }
  return path;
}

}  // namespace snirkel
