/*
 * Turns a file fault into text in two independent ways. FileFailureMessage looks up the operation
 * and the failure in kRows and gives a fixed message, while FileFailureWords builds a plainer
 * phrase that knows only reading from writing and can name the path in the way. Both search
 * constant tables from the top and fall back to a general text, so a fault that no table lists
 * still gets an answer. Nothing here keeps state between calls.
 */
#include "files/file_failure.h"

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

// Each operation gets its own bit, so one row can cover several. This needs FileOp values that are
// distinct and smaller than the number of bits in unsigned.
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

// Matches when the fault's operation is among the bits of `ops` and its failure is equal.
struct Row {
  unsigned ops;
  FileFailure failure;
  const char* message;
};

using enum FileFailure;

// First match wins; what no row names is a "Device I/O error".
constexpr Row kRows[] = {
    {Bit(FileOp::OpenRead), NoSuchFile, kFileNotFound},
    {kOpens, NoSuchFile, kPathNotFound},
    {kOpens, NoSuchFolder, kPathNotFound},
    {kAll, AccessRefused, kAccessError},
    {kAll, WriteLocked, kPermissionDenied},
    {Bit(FileOp::OpenWrite), NoHandle, kTooManyFiles},
    // No room for a new directory entry.
    {Bit(FileOp::OpenWrite), NoRoom, kTooManyFiles},
    {kStores, NoRoom, kDiskFull},
    {kStores, TooLarge, kDiskFull},
    {kAll, NotReady, kDiskNotReady},
    {kAll, UnknownMedium, kMediaError},
    // Closing reports the write-back failures of earlier writes.
    {kStores, DeviceError, kDeviceFault},
    // Opening for reading fails otherwise.
    {Bit(FileOp::OpenRead), NoHandle, kFileNotFound},
    {Bit(FileOp::OpenRead), NoRoom, kFileNotFound},
    {Bit(FileOp::OpenRead), TooLarge, kFileNotFound},
    {Bit(FileOp::OpenRead), Other, kFileNotFound},
};

// The user's words, the same for every call of a read or of a write.
struct Words {
  FileFailure failure;
  const char* reading;
  const char* writing;
};

constexpr const char* kCannotRead = "cannot be read";
constexpr const char* kCannotWrite = "cannot be written";

// What no row names cannot be read or written.
constexpr Words kWords[] = {
    {NoSuchFile, "no such file", "no such folder"},
    {NoSuchFolder, "no such file", "no such folder"},
    {AccessRefused, "not a file that can be read", "not a file that can be written"},
    {WriteLocked, kCannotRead, "write-protected"},
    {NoRoom, kCannotRead, "no room on the disk"},
    {TooLarge, "too large", "no room on the disk"},
    {Interrupted, "interrupted", "interrupted"},
};

struct ObstacleWords {
  Obstacle obstacle;
  const char* reading;
  const char* writing;
};

// Searched before kWords, so an obstacle listed here hides the wording of the failure itself.
constexpr ObstacleWords kObstacles[] = {
    {Obstacle::LinkLoop, "a loop of links", "a loop of links"},
    {Obstacle::NameTooLong, "the name is too long", "the name is too long"},
    {Obstacle::Pipe, "a pipe", "a pipe"},
    {Obstacle::Socket, "a socket", "a socket"},
    {Obstacle::Device, "a device", "a device"},
    {Obstacle::Folder, "a folder, not a file", "a folder in the way"},
    {Obstacle::ClosedFolder, "a folder where no file can be made",
     "a folder where no file can be made"},
    {Obstacle::ReadOnlyFolder, "a read-only folder", "a read-only folder"},
};

const char* WordsFor(const FileFault& fault, bool reading) {
  for (const ObstacleWords& words : kObstacles) {
    if (words.obstacle == fault.obstacle) return reading ? words.reading : words.writing;
  }
  for (const Words& words : kWords) {
    if (words.failure == fault.failure) return reading ? words.reading : words.writing;
  }
  // Reached by a failure such as NotReady, which has a row in kRows but none in kWords.
  return reading ? kCannotRead : kCannotWrite;
}

}  // namespace

std::string FileFailureWords(const FileFault& fault) {
  // Close counts as writing: a Close that fails with NoRoom gives "no room on the disk".
  const bool reading = fault.op == FileOp::OpenRead || fault.op == FileOp::Read;
  const std::string words = WordsFor(fault, reading);
  // With obstaclePath "/a/b" and Obstacle::Folder, a failed OpenWrite gives "/a/b: a folder in the
  // way".
  return fault.obstaclePath.empty() ? words : fault.obstaclePath + ": " + words;
}

// The result points to a string literal, so the caller never frees it. NoSuchFile gives "File not
// found" for OpenRead, but OpenWrite skips that row and gets "Path not found" from the next.
const char* FileFailureMessage(const FileFault& fault) {
  for (const Row& row : kRows) {
    if ((row.ops & Bit(fault.op)) != 0 && row.failure == fault.failure) return row.message;
  }
  // For example Read with TooLarge, since the rows for TooLarge cover only Write, Close and
  // OpenRead.
  return kDeviceIoError;
}

}  // namespace snirkel
