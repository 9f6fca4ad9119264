/*
 * Creates the file with CREATE_NEW, which tests the name and makes the file in one step, then
 * wraps the handle in a descriptor and that in a stream. If a wrapping step fails, the new file is
 * removed again.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/sdl/new_file.h"
#include "console/win32/win32_failure.h"

namespace snirkel {

std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error) {
  const std::wstring wide = WideFromUtf8(path);
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // Stays 0 on success, which also makes `taken` false.
  const DWORD failure = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  taken = failure == ERROR_FILE_EXISTS;
  if (handle == INVALID_HANDLE_VALUE) {
    if (!taken) error = path + ": " + FileFailureMessage({FileOp::OpenWrite, FailureFromWin32Error(failure)});
    return nullptr;
  }
  // From here on the descriptor, then the stream, owns the handle.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* out = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (out == nullptr) {
    // Without a descriptor the handle is still ours to close; otherwise _close closes both. Either
    // comes before the delete, because share mode 0 blocks deletion while the handle is open.
    if (fd < 0) {
      CloseHandle(handle);
    } else {
      _close(fd);
    }
    DeleteFileW(wide.c_str());
    error = path + ": cannot write to it";
  }
  return out;
}

}  // namespace snirkel
