#pragma once

#include <cstdint>

namespace snirkel {

// The host call that failed, as far as the message depends on it.
enum class FileOp : std::uint8_t { OpenWrite, Write, Close, OpenRead, Read };

// What went wrong, in words every host's errors map into.
enum class FileFailure : std::uint8_t {
  NoSuchFile,     // the name is not there (when creating: its folder is not)
  NoSuchFolder,   // the path cannot be walked: a folder missing, a file in its way, too long
  AccessRefused,  // no right, a folder in the file's place, or no file at all (a pipe, a socket)
  WriteLocked,    // the disk or the file is write-protected or locked by another
  NoHandle,       // no free file handle
  NoRoom,         // no room on the disk or in the folder
  TooLarge,       // the file is larger than the host or the reader allows
  NotReady,       // no medium, no device
  UnknownMedium,  // the device does not know the medium
  DeviceError,    // the device reports a failure
  Interrupted,    // an end signal came during the call; the program is ending
  Other,
};

// One failed host call.
struct FileFault {
  FileOp op;
  FileFailure failure;
};

// The message the game stops with for `fault`. Never null.
const char* FileFailureMessage(FileFault fault);

// The words for `fault` on a file the user named on a command line (a replay read, a
// picture written), which do not name the path; a replay too large says "too large". Never
// null.
const char* FileFailureWords(FileFault fault);

}  // namespace snirkel
