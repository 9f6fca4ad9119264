#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h names its own ReplaceFileW so; ours is the one meant here.
#undef ReplaceFile

#include <algorithm>

#include "files/bounded_read.h"
#include "files/host_file.h"
#include "files/win32/win32_failure.h"

namespace snirkel {
namespace {

// Owns a handle so that no path out of a call leaves it open.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (Open()) CloseHandle(handle_);
  }

  bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

  // Gives 0 or the error of the close.
  DWORD Close() {
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? 0 : GetLastError();
  }

 private:
  HANDLE handle_;
};

std::optional<FileFault> Fault(FileOp op, DWORD error) {
  FileFault fault{op, FailureFromWin32Error(error)};
  if (error == ERROR_FILENAME_EXCED_RANGE) fault.obstacle = Obstacle::NameTooLong;
  if (error == ERROR_CANT_RESOLVE_FILENAME) fault.obstacle = Obstacle::LinkLoop;
  return fault;
}

// What a handle of this type is in the way as, when it is no file on a disk.
Obstacle ObstacleOf(DWORD type) {
  return type == FILE_TYPE_PIPE ? Obstacle::Pipe : Obstacle::Device;
}

// Opens `path` as a file on a disk: a device, a pipe or a console in its place is refused.
// Another program may read the file meanwhile, and even delete it; only writing is shut
// out, so a reader never sees half a write. A folder in the file's place is
// ERROR_ACCESS_DENIED.
std::optional<FileFault> OpenDiskFile(FileOp op, const std::string& path, DWORD access,
                                      DWORD disposition, HANDLE& out) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return FileFault{op, FileFailure::NoSuchFolder};
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
  out = CreateFileW(wide.c_str(), access, kShare, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
  if (out == INVALID_HANDLE_VALUE) return Fault(op, GetLastError());
  if (const DWORD type = GetFileType(out); type != FILE_TYPE_DISK) {
    return FileFault{op, FileFailure::AccessRefused, ObstacleOf(type)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileFault> ReadSmallFile(const std::string& path, std::size_t maxBytes,
                                       std::string& out) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  const std::optional<FileFault> openFault =
      OpenDiskFile(FileOp::OpenRead, path, GENERIC_READ, OPEN_EXISTING, handle);
  FileHandle file(handle);
  if (openFault) return openFault;

  const std::optional<FileFault> readFault =
      ReadBounded(maxBytes, out, [&](char* data, std::size_t size, std::size_t, FileFault& fault) {
        DWORD n = 0;
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
        if (ReadFile(file.Get(), data, wanted, &n, nullptr)) return std::optional<std::size_t>(n);
        fault = FileFault{FileOp::Read, FailureFromWin32Error(GetLastError())};
        return std::optional<std::size_t>();
      });
  if (readFault) return readFault;

  if (const DWORD error = file.Close(); error != 0) return Fault(FileOp::Read, error);
  return std::nullopt;
}

namespace {
// What stands at `path` keeps the new bytes out: a folder, a device, a pipe or a read-only
// file, found before a byte is written. Nothing there is no fault: the file is made.
std::optional<FileFault> TargetFault(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return FileFault{FileOp::OpenWrite, FileFailure::NoSuchFolder};
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? std::nullopt : Fault(FileOp::OpenWrite, error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return FileFault{FileOp::OpenWrite, FileFailure::AccessRefused, Obstacle::Folder};
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FileFault{FileOp::OpenWrite, FileFailure::AccessRefused};
  }
  // Opened for nothing but its type: a device's name (NUL, COM1) or a link to one is no file.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  FileHandle file(CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Open()) return Fault(FileOp::OpenWrite, GetLastError());
  if (const DWORD type = GetFileType(file.Get()); type != FILE_TYPE_DISK) {
    return FileFault{FileOp::OpenWrite, FileFailure::AccessRefused, ObstacleOf(type)};
  }
  return std::nullopt;
}

}  // namespace

// No Windows host has a drive of its own alone, so nothing is held.
std::optional<FileFault> HeldFile::Overwrite(std::string_view bytes, Outlast outlast) {
  return ReplaceFile(path_, bytes, outlast);
}

std::optional<FileFault> HeldFile::Read(std::size_t maxBytes, std::string& out) {
  return ReadSmallFile(path_, maxBytes, out);
}

std::optional<FileFault> HeldFile::Flush() {
  return std::nullopt;
}

void HeldFile::LetGo() {}

std::optional<FileFault> ReplaceFile(const std::string& path, std::string_view bytes,
                                     Outlast outlast) {
  ReplacingFile file(path, outlast);
  file.Write(bytes);
  return file.Finish();
}

std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error) {
  const std::wstring wide = WidePath(path);
  // Others may read it while it is written, as on every host.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD failure = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  taken = failure == ERROR_FILE_EXISTS;
  if (handle == INVALID_HANDLE_VALUE) {
    if (!taken)
      error = path + ": " + FileFailureMessage({FileOp::OpenWrite, FailureFromWin32Error(failure)});
    return nullptr;
  }
  // From here on the descriptor, then the stream, owns the handle.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* out = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (out == nullptr) {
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

void RemoveFile(const std::string& path) {
  DeleteFileW(WidePath(path).c_str());
}

ReplacingFile::ReplacingFile(const std::string& path, Outlast outlast)
    : path_(path), outlast_(outlast) {
  if ((fault_ = TargetFault(path))) return;
  temporary_ = path + ".new";
  target_ = path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Whatever is in the way of the file beside when it cannot be made stays.
  fault_ = OpenDiskFile(FileOp::OpenWrite, temporary_, GENERIC_WRITE, CREATE_ALWAYS, handle);
  if (fault_ && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!fault_) handle_ = reinterpret_cast<long long>(handle);
}

ReplacingFile::~ReplacingFile() {
  Abandon();
}

std::optional<FileFault> ReplacingFile::Write(std::string_view bytes) {
  if (fault_) return fault_;
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  while (!bytes.empty()) {
    DWORD n = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    if (!WriteFile(handle, bytes.data(), wanted, &n, nullptr) || n == 0) {
      fault_ = Fault(FileOp::Write, n == 0 ? ERROR_DISK_FULL : GetLastError());
      Abandon();
      return fault_;
    }
    bytes.remove_prefix(n);
  }
  return std::nullopt;
}

std::optional<FileFault> ReplacingFile::Finish() {
  if (fault_) return fault_;
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  // On the disk before it takes the old one's place when it is to outlast a crash: a crash
  // leaves one or the other whole.
  const bool crash = outlast_ == Outlast::Crash;
  const DWORD move = MOVEFILE_REPLACE_EXISTING | (crash ? MOVEFILE_WRITE_THROUGH : DWORD{0});
  const bool flushed = !crash || FlushFileBuffers(handle);
  DWORD error = flushed ? 0 : GetLastError();
  if (!CloseHandle(handle) && error == 0) error = GetLastError();
  if (error == 0 && !MoveFileExW(WidePath(temporary_).c_str(), WidePath(target_).c_str(), move)) {
    error = GetLastError();
  }
  if (error != 0) {
    fault_ = Fault(FileOp::Close, error);
    DeleteFileW(WidePath(temporary_).c_str());
  }
  return fault_;
}

void ReplacingFile::Abandon() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  DeleteFileW(WidePath(temporary_).c_str());
}

}  // namespace snirkel
