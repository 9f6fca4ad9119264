#pragma once

#include <cstdint>
#include <string>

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

// What stands where a file was to be, when that, not the call, is what is wrong.
enum class Obstacle : std::uint8_t {
  None,
  LinkLoop,     // links that lead round to themselves
  NameTooLong,  // a name, or the whole path, longer than the host takes
  Pipe,
  Socket,
  Device,
  Folder,
  ClosedFolder,    // a folder where no file can be made (the system's, as in /proc)
  ReadOnlyFolder,  // a folder one may not make a file in, though its files may be written
};

// One failed host call.
struct FileFault {
  FileOp op;
  FileFailure failure;
  Obstacle obstacle = Obstacle::None;
  // Where the obstacle is, when not at the path the call was given (the file made beside
  // it, the folder it is in).
  std::string obstaclePath = {};
};

// The message the game stops with for `fault`. Never null.
const char* FileFailureMessage(const FileFault& fault);

// The words for `fault` on a file the user named on a command line (a replay read, a
// picture written), which do not name the path but name the obstacle where it is
// elsewhere: "a pipe", "PATH.new: a folder in the way"; a replay too large says "too large".
std::string FileFailureWords(const FileFault& fault);

}  // namespace snirkel
