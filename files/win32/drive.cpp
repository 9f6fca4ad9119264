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

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where the part of `path` that names a drive, a share or a volume ends, with the
// separator after it: that part is never a folder to make.
std::size_t RootEnd(std::string_view path) {
  // Past `count` names from `at`, with the separator after each.
  const auto pastNames = [&](std::size_t at, int count) {
    for (; count > 0 && at < path.size(); --count) {
      while (at < path.size() && !IsSeparator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  };
  const bool twoSeparators = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (twoSeparators && path.size() >= 4 && (path[2] == '?' || path[2] == '.') &&
      IsSeparator(path[3])) {
    // \\?\UNC\server\share\, else \\?\C:\ or a volume's name.
    const std::string_view rest = path.substr(4);
    const bool unc = rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') &&
                     (rest[1] == 'N' || rest[1] == 'n') && (rest[2] == 'C' || rest[2] == 'c') &&
                     IsSeparator(rest[3]);
    return unc ? pastNames(8, 2) : pastNames(4, 1);
  }
  if (twoSeparators) return pastNames(2, 2);
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// The names of `path` after its root, each with where it ends.
template <typename Each>
void ForEachName(const std::string& path, Each each) {
  for (std::size_t at = RootEnd(path); at < path.size();) {
    std::size_t end = path.find_first_of("\\/", at);
    if (end == std::string::npos) end = path.size();
    if (end > at && !each(std::string_view(path).substr(at, end - at), end)) return;
    at = end + 1;
  }
}

// What stands where a file is wanted when it is no file; null for a file or nothing.
const char* NotAFile(const std::wstring& path) {
  // Opened only to look at it: nothing is read or written, and a pipe is not waited on.
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const char* kind = "not a file";
  BY_HANDLE_FILE_INFORMATION info{};
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      kind = GetFileInformationByHandle(handle, &info) &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                 ? "a folder in the way"
                 : nullptr;
      break;
    case FILE_TYPE_PIPE:
      kind = "a pipe, not a file";
      break;
    case FILE_TYPE_CHAR:
      kind = "a device, not a file";
      break;
    default:
      break;
  }
  CloseHandle(handle);
  return kind;
}

}  // namespace

// Each folder on the way, as mkdir -p makes them, from the one below the drive's or the
// share's root. Windows takes a dot or a space off the end of a name, so such a name would
// make a folder other than the one asked for, and every file in it would be "not found":
// refused before anything is made.
bool MakeFolders(const std::string& path, std::string& error) {
  bool made = true;
  ForEachName(path, [&](std::string_view name, std::size_t end) {
    if (name == "." || name == ".." || (name.back() != '.' && name.back() != ' ')) return true;
    made = false;
    error = "cannot make the folder " + path.substr(0, end) + ": its name \"" + std::string(name) +
            "\" ends in a dot or a space, which Windows takes off";
    return false;
  });
  if (!made) return false;
  const std::size_t root = RootEnd(path);
  ForEachName(path, [&](std::string_view, std::size_t end) {
    const std::string folder = path.substr(0, end);
    const std::wstring wide = WidePath(folder);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD failure = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return true;
    }
    made = false;
    error = "cannot make the folder " + folder + ": ";
    if (failure == ERROR_ALREADY_EXISTS) {
      error += "a file of that name is in the way";
    } else if (root > 0 && GetFileAttributesW(WidePath(path.substr(0, root)).c_str()) ==
                               INVALID_FILE_ATTRIBUTES) {
      const std::size_t shown = root > 3 && IsSeparator(path[root - 1]) ? root - 1 : root;
      error += "there is no drive or share " + path.substr(0, shown);
    } else {
      error += MessageOf(failure);
    }
    return false;
  });
  return made;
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

bool LockStateFolder(const std::string& folder, std::string& error, std::string& warning) {
  if (!MakeFolders(folder, error)) return false;
  const std::string path = folder + "\\snirkel.lock";
  const std::wstring wide = WidePath(path);
  // Looked at before the lock is opened, which would delete whatever it opened at the end.
  if (const char* kind = NotAFile(wide)) {
    error = "cannot lock the state folder " + folder + ": " + path + " is " + kind;
    return false;
  }
  // Held, unshared, until the program ends, when the system closes it and it goes; no
  // child inherits it.
  const HANDLE lock =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (lock != INVALID_HANDLE_VALUE) return true;
  const DWORD lockError = GetLastError();
  if (lockError == ERROR_SHARING_VIOLATION) {
    error = std::string(kAlreadyRunning) + folder + "; only one copy at a time can use it";
    return false;
  }
  if (lockError == ERROR_ACCESS_DENIED || lockError == ERROR_WRITE_PROTECT) {
    // A folder one may not write in, as Linux's that one may not read: the drive below it
    // may still work.
    warning = "cannot make the lock file " + path + " (" + MessageOf(lockError) +
              "), so the state folder cannot be locked; nothing stops a second copy of Snirkel "
              "from sharing drive C:";
    return true;
  }
  error = "cannot lock the state folder " + folder + ": " + MessageOf(lockError);
  return false;
}

}  // namespace snirkel
