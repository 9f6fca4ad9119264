#include "files/drive.h"

#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "files/win32/win32_failure.h"

namespace snirkel {
namespace {

constexpr std::string_view kDriveFolder = "\\Snirkel\\drive_c";

bool IsAbsolute(std::wstring_view path) {
  return path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

// The user's local application data folder: LOCALAPPDATA as the user set it, else the
// known folder the system keeps.
std::wstring LocalAppData() {
  if (const wchar_t* value = _wgetenv(L"LOCALAPPDATA"); value != nullptr && IsAbsolute(value)) {
    return value;
  }
  PWSTR known = nullptr;
  std::wstring folder;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &known) == S_OK) {
    folder = known;
  }
  CoTaskMemFree(known);
  return folder;
}

std::string MessageOf(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L'.' || message.back() == L' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : Utf8FromWide(message);
}

}  // namespace

// Each folder on the way, as mkdir -p makes them, from the one below the drive's root.
bool MakeFolders(const std::string& path, std::string& error) {
  for (std::size_t end = 2;;) {
    end = path.find_first_of("\\/", end + 1);
    const std::string folder = path.substr(0, end);
    const std::wstring wide = WideFromUtf8(folder);
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
      const DWORD made = GetLastError();
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error =
            "cannot make the folder " + folder + ": " +
            (made == ERROR_ALREADY_EXISTS ? "a file of that name is in the way" : MessageOf(made));
        return false;
      }
    }
    if (end == std::string::npos) break;
  }
  return true;
}

std::optional<std::string> DriveRootFromEnvironment(std::string& error) {
  std::wstring folder = LocalAppData();
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  const std::string root = Utf8FromWide(folder);
  if (root.empty()) {
    error = "there is no local application data folder to keep drive C: in";
    return std::nullopt;
  }
  return root + std::string(kDriveFolder);
}

bool LockStateFolder(const std::string& folder, std::string& error, std::string&) {
  if (!MakeFolders(folder, error)) return false;
  // Held, unshared, until the program ends, when the system closes it and it goes; no
  // child inherits it.
  const std::string path = folder + "\\snirkel.lock";
  const HANDLE lock =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (lock != INVALID_HANDLE_VALUE) return true;
  const DWORD lockError = GetLastError();
  if (lockError == ERROR_SHARING_VIOLATION || lockError == ERROR_ACCESS_DENIED) {
    error = std::string(kAlreadyRunning) + folder + "; only one copy at a time can use it";
  } else {
    error = "cannot lock the state folder " + folder + ": " + MessageOf(lockError);
  }
  return false;
}

}  // namespace snirkel
