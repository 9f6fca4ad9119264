#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_failure.h"

namespace snirkel {

// Every file the program opens may be hostile: it is opened without waiting, refused
// unless it is a file (a pipe, a socket, a terminal or a device in its place is not), and
// read only up to a bound. An end signal during a call cuts it short: Interrupted.

// The whole file into `out`, whose capacity is kept for the next call. A file longer than
// `maxBytes` fails with TooLarge.
std::optional<FileFault> ReadSmallFile(const std::string& path, std::size_t maxBytes,
                                       std::string& out);

// What a replacement must outlast at every instant: a crash of the machine (the new bytes
// are on the disk before they take the old ones' place), or only the program's own end,
// for bytes that can be made again (a replay's checkpoints), which saves the disk's wait.
enum class Outlast { Crash, Kill };

// Makes the file hold exactly `bytes` in one move: written beside the file its links end
// in ("<target>.new") and renamed onto it, so that at every instant it holds the old bytes
// or the new, and a link stays a link. Nothing is left beside it. What is in its place
// must be a file one may write: a folder, a pipe or a device there is refused before a
// byte is written, and so is a read-only file. After a failure the file is as it was.
std::optional<FileFault> ReplaceFile(const std::string& path, std::string_view bytes,
                                     Outlast outlast = Outlast::Crash);

// The same, piece by piece as its bytes are made: written beside, then put in its place by
// Finish, refused as ReplaceFile refuses. One never finished (a failure, an end signal)
// leaves nothing beside it.
class ReplacingFile {
 public:
  // Makes the file beside; Failed tells whether that failed.
  explicit ReplacingFile(const std::string& path, Outlast outlast = Outlast::Crash);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The first failure, kept: every call after it does nothing.
  const std::optional<FileFault>& Failed() const { return fault_; }
  std::optional<FileFault> Write(std::string_view bytes);
  std::optional<FileFault> Finish();

 private:
  void Abandon();

  std::string path_;
  Outlast outlast_;
  std::optional<FileFault> fault_;
  // The open file beside (a descriptor, or a Windows handle), else -1.
  long long handle_ = -1;
  // Where it is and where it goes, as the host's calls name them.
  int folder_ = 0;
  std::string temporary_;
  std::string target_;
};

// Whether anything but this program can reach a drive's files: the page's drive lives in
// its own memory, and only the page's own calls change it.
enum class DriveReach { Shared, OursAlone };

// One file written and read back over and over, as ReplaceFile and ReadSmallFile do,
// with what they report. On a drive that is ours alone, once a write has reached it, the
// file stays open and what the program writes waits in memory until Flush, when the drive
// is shared, or when the file is let go: nothing but the program's own calls reaches that
// drive, so a read back gives what the file would hold. That saves the calls through the
// page's file system that were most of a step's cost there. A held file is written in
// place: it lives in the page's memory, which a kill takes whole. On a shared drive a call would
// then miss a file put in its place, so each call opens it. Any failure lets the file go
// and makes the call again as ReplaceFile or ReadSmallFile, so that it fails as they do.
// Windows never holds it.
class HeldFile {
 public:
  HeldFile(std::string path, DriveReach reach)
      : path_(std::move(path)), hold_(reach == DriveReach::OursAlone) {}
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { LetGo(); }

  std::optional<FileFault> Overwrite(std::string_view bytes, Outlast outlast = Outlast::Crash);
  std::optional<FileFault> Read(std::size_t maxBytes, std::string& out);

  // Puts the last write into the file, if it waits. After a failure the file is let go, and
  // the next write goes to the path as ReplaceFile does, with what it reports.
  std::optional<FileFault> Flush();

  // The drive is shared from now on: the file gets what waits, is let go, and each call
  // opens it.
  void Share() {
    hold_ = false;
    LetGo();
  }

  const std::string& Path() const { return path_; }

 private:
  // What waits is flushed first; a failure then has nobody left to tell.
  void LetGo();
  void Close();

  std::string path_;
  bool hold_;
  int held_ = -1;
  // After a write to the file: the length it left, else -1.
  long long heldLength_ = -1;
  // The held file's bytes as the program last wrote them, and whether the file lacks them.
  std::string written_;
  bool waiting_ = false;
};

// Creates `path` as a new file, never over another, and gives a stream to write it with.
// Null when it cannot: `taken` when a file of that name is there already, else a reason in
// `error` that names the path.
std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error);

// Removes the file, if it is there; for undoing what a failed write left.
void RemoveFile(const std::string& path);

}  // namespace snirkel
