#include "game/file_errors.h"

#include <cerrno>
#include <initializer_list>

namespace snirkel {
namespace {

constexpr const char* kPathNotFound = "Path not found";
constexpr const char* kAccessError = "Path/File access error";
constexpr const char* kPermissionDenied = "Permission denied";
constexpr const char* kTooManyFiles = "Too many files";
constexpr const char* kFileNotFound = "File not found";
constexpr const char* kDiskFull = "Disk full";
constexpr const char* kDiskNotReady = "Disk not ready";
constexpr const char* kMediaError = "Disk-media error";
constexpr const char* kDeviceFault = "Device fault";
constexpr const char* kDeviceIoError = "Device I/O error";

constexpr unsigned Bit(FileOp op) {
  return 1u << static_cast<unsigned>(op);
}
constexpr unsigned Ops(std::initializer_list<FileOp> ops) {
  unsigned mask = 0;
  for (FileOp op : ops) mask |= Bit(op);
  return mask;
}

constexpr unsigned kOpens = Ops({FileOp::OpenWrite, FileOp::OpenRead});
constexpr unsigned kStores = Ops({FileOp::Write, FileOp::Close});
constexpr unsigned kAll = kOpens | kStores | Bit(FileOp::Read);

constexpr int kAnyErrno = -1;

struct Row {
  unsigned ops;
  int errnoValue;
  const char* message;
};

// First match wins. A missing file and a missing folder both give ENOENT; the store tells
// them apart for reading and reports a missing folder as ENOTDIR.
constexpr Row kRows[] = {
    {Bit(FileOp::OpenRead), ENOENT, kFileNotFound},
    {kOpens, ENOENT, kPathNotFound},
    {kOpens, ENOTDIR, kPathNotFound},
    // The path cannot be walked: as good as a missing folder.
    {kOpens, ELOOP, kPathNotFound},
    {kOpens, ENAMETOOLONG, kPathNotFound},
    {kAll, EACCES, kAccessError},
    {kAll, EPERM, kAccessError},
    {kAll, EISDIR, kAccessError},
    {kAll, EROFS, kPermissionDenied},
    {kAll, ETXTBSY, kPermissionDenied},
    {kAll, EAGAIN, kPermissionDenied},
    {kAll, EWOULDBLOCK, kPermissionDenied},
    {Bit(FileOp::OpenWrite), EMFILE, kTooManyFiles},
    {Bit(FileOp::OpenWrite), ENFILE, kTooManyFiles},
    // No room for a new directory entry.
    {Bit(FileOp::OpenWrite), ENOSPC, kTooManyFiles},
    {Bit(FileOp::OpenWrite), EDQUOT, kTooManyFiles},
    {kStores, ENOSPC, kDiskFull},
    {kStores, EDQUOT, kDiskFull},
    {kStores, EFBIG, kDiskFull},
    {kAll, ENOMEDIUM, kDiskNotReady},
    {kAll, ENXIO, kDiskNotReady},
    {kAll, ENODEV, kDiskNotReady},
    {kAll, EMEDIUMTYPE, kMediaError},
    // close reports the write-back errors of earlier writes.
    {kStores, EIO, kDeviceFault},
    {kAll, EIO, kDeviceIoError},
    {Bit(FileOp::OpenRead), kAnyErrno, kFileNotFound},
};

}  // namespace

const char* FileErrorMessage(FileOp op, int errnoValue) {
  for (const Row& row : kRows) {
    if ((row.ops & Bit(op)) != 0 && (row.errnoValue == errnoValue || row.errnoValue == kAnyErrno)) {
      return row.message;
    }
  }
  return kDeviceIoError;
}

}  // namespace snirkel
