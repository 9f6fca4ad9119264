#include <windows.h>

#include "app/output_file.h"
#include "files/utf8_path.h"

namespace snirkel {
namespace {

// The volume and the file's number on it, which every name of one file shares.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE file = CreateFileW(PathFromUtf8(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return known != FALSE;
}

}  // namespace

// A Windows program without a console has no streams open to take the place of.
void HoldClosedStandardStreams() {}

// Windows names no standard stream by a path a program is given.
int StandardStreamAt(const std::string&) {
  return 0;
}

bool SameFileThere(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return FileIdentity(a, x) && FileIdentity(b, y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace snirkel
