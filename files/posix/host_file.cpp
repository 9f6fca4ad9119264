#include "files/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/bounded_read.h"
#include "files/posix/errno_failure.h"
#include "files/posix/folder_anchor.h"
#include "files/posix/retry.h"

namespace snirkel {
namespace {

// Owns a descriptor so that no path out of a call leaves it open.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }

  int Get() const { return fd_; }

  // Gives 0 or the errno of the close. On Linux an interrupted close has still released the
  // descriptor and lost nothing, so EINTR counts as done.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The type of what stands at the place, through links; 0 when nothing can be found there.
mode_t TypeAt(HostPlace place) {
  struct stat info {};
  return ::fstatat(place.folder, place.path, &info, 0) == 0 ? info.st_mode & S_IFMT : 0;
}

bool LinkAt(HostPlace place) {
  struct stat info {};
  return ::fstatat(place.folder, place.path, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(info.st_mode);
}

// What a file of this type is in the way as, when it is no file.
Obstacle ObstacleOf(mode_t type) {
  switch (type & S_IFMT) {
    case S_IFIFO:
      return Obstacle::Pipe;
    case S_IFSOCK:
      return Obstacle::Socket;
    case S_IFCHR:
    case S_IFBLK:
      return Obstacle::Device;
    case S_IFDIR:
      return Obstacle::Folder;
    default:
      return Obstacle::None;
  }
}

// What stands at the place, when it is no file.
Obstacle ObstacleAt(HostPlace place) {
  return ObstacleOf(TypeAt(place));
}

// Refused for what it is, before a byte goes to it.
FileFault NoFile(FileOp op, mode_t type, const std::string& shown) {
  return {op, FileFailure::AccessRefused, ObstacleOf(type), shown};
}

// A failed call at `place`, which the user knows as `shown`, with what stood in its way.
FileFault FaultAt(FileOp op, HostPlace place, const std::string& shown, int error) {
  FileFault fault{op, FailureFromErrno(error)};
  const std::string folder = FolderOf(place.path);
  const bool inFolder = TypeAt({place.folder, folder.c_str()}) == S_IFDIR;
  // ENOENT means a missing file or a missing folder; only the message for reading differs.
  if (error == ENOENT && !inFolder) fault.failure = FileFailure::NoSuchFolder;
  if (error == ELOOP) {
    fault.obstacle = Obstacle::LinkLoop;
  } else if (error == ENAMETOOLONG) {
    fault.obstacle = Obstacle::NameTooLong;
  } else if (error == EACCES && inFolder && op == FileOp::OpenWrite && TypeAt(place) == 0 &&
             ::faccessat(place.folder, folder.c_str(), W_OK, 0) != 0) {
    // Nothing there and no right to make it: the folder is read-only, whatever its files are.
    fault.obstacle = Obstacle::ReadOnlyFolder;
    fault.obstaclePath = FolderOf(shown);
  } else if (error == ENOENT && inFolder && op == FileOp::OpenWrite && !LinkAt(place)) {
    // The folder is there and the file is not, yet it cannot be made: a folder of the
    // system's, as /proc's are.
    fault.obstacle = Obstacle::ClosedFolder;
    fault.obstaclePath = FolderOf(shown);
  } else if (error == ENXIO) {
    // A pipe without a reader, or a socket, in the file's place; else a device not there.
    const Obstacle obstacle = ObstacleAt(place);
    if (obstacle == Obstacle::Pipe || obstacle == Obstacle::Socket) {
      fault.failure = FileFailure::AccessRefused;
      fault.obstacle = obstacle;
    }
  } else if (fault.failure == FileFailure::AccessRefused) {
    fault.obstacle = ObstacleAt(place);
  }
  if (fault.obstacle != Obstacle::None && fault.obstaclePath.empty()) fault.obstaclePath = shown;
  return fault;
}

// The obstacle is named only where it is not the file the caller asked for.
std::optional<FileFault> ForCaller(std::optional<FileFault> fault, const std::string& path) {
  if (fault && fault->obstaclePath == path) fault->obstaclePath.clear();
  return fault;
}

std::optional<FileFault> Fault(FileOp op, int error) {
  return FileFault{op, FailureFromErrno(error)};
}

// A place that owns its path, for a chain of links followed from an anchored one, and the
// path the user knows it by.
struct LinkedPlace {
  int folder = AT_FDCWD;
  std::string path;
  std::string shown;
  HostPlace Place() const { return {folder, path.c_str()}; }
};

// The file that `path` names once its links are followed: a replacement goes there, so
// that a link (a config file kept in a dotfiles folder) stays a link. A link to nothing
// names the file to be made. A relative link stays in the folder the path is found in, an
// absolute one leaves it. `type` is what stands at the end (0: nothing), `linked` whether
// a link led there. Gives the errno when the chain cannot be followed.
LinkedPlace LinkTarget(const std::string& path, mode_t& type, bool& linked, int& error) {
  // As many as the kernel follows before it gives ELOOP.
  constexpr int kMostLinks = 40;
  const HostPlace start = PlaceOf(path);
  LinkedPlace at{start.folder, start.path, path};
  type = 0;
  linked = false;
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat info {};
    if (::fstatat(at.folder, at.path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) error = errno;
      return at;
    }
    if (!S_ISLNK(info.st_mode)) {
      type = info.st_mode;
      return at;
    }
    linked = true;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlinkat(at.folder, at.path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      error = n < 0 ? errno : ENAMETOOLONG;
      return at;
    }
    target.resize(static_cast<std::size_t>(n));
    if (target.starts_with('/')) {
      at = {AT_FDCWD, target, target};
    } else {
      at.path = FolderOf(at.path) + "/" + target;
      at.shown = FolderOf(at.shown) + "/" + target;
    }
  }
  error = ELOOP;
  return at;
}

}  // namespace

// Opened without waiting: a pipe opens at once (or not at all) instead of waiting for its
// other end, and a terminal never becomes the controlling one. Whatever is no file (a
// pipe, a socket, a terminal, a device that would read without end) is refused before a
// byte is read.
std::optional<FileFault> ReadSmallFile(const std::string& path, std::size_t maxBytes,
                                       std::string& out) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const HostPlace place = PlaceOf(path);
  FileHandle file(RetryUnlessEnding([&] { return ::openat(place.folder, place.path, kFlags); }));
  if (file.Get() < 0) return ForCaller(FaultAt(FileOp::OpenRead, place, path, errno), path);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return Fault(FileOp::OpenRead, errno);
  if (!S_ISREG(info.st_mode)) return ForCaller(NoFile(FileOp::OpenRead, info.st_mode, path), path);

  const std::optional<FileFault> readFault = ReadBounded(
      maxBytes, out, [&](char* data, std::size_t size, std::size_t at, FileFault& fault) {
        const ssize_t n = RetryUnlessEnding(
            [&] { return ::pread(file.Get(), data, size, static_cast<off_t>(at)); });
        if (n >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(n));
        fault = FaultAt(FileOp::Read, place, path, errno);
        return std::optional<std::size_t>();
      });
  if (readFault) return ForCaller(readFault, path);

  if (const int error = file.Close(); error != 0) return Fault(FileOp::Read, error);
  return std::nullopt;
}

namespace {

// Makes the open file hold exactly `bytes`, overwritten in place and cut to length:
// truncating to zero at every step costs over ten times more on a journalling file system.
// `end` is the file's length where the caller knows it, else -1.
std::optional<FileFault> WriteOver(int fd, std::string_view bytes, off_t end = -1) {
  // The old length, asked before anything is written: only a longer old file needs
  // cutting, and asking is far cheaper than an ftruncate that changes nothing.
  if (end < 0) end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) return Fault(FileOp::OpenWrite, errno);

  std::size_t written = 0;
  // The file keeps what this write stored and nothing of the older, longer contents.
  const auto failWriting = [&](int error) {
    if (::ftruncate(fd, static_cast<off_t>(written)) != 0) {
      // The write's own failure is the one to report.
    }
    return Fault(FileOp::Write, error);
  };
  while (written < bytes.size()) {
    const ssize_t n = RetryUnlessEnding([&] {
      return ::pwrite(fd, bytes.data() + written, bytes.size() - written,
                      static_cast<off_t>(written));
    });
    if (n < 0) return failWriting(errno);
    if (n == 0) return failWriting(ENOSPC);  // stored fewer bytes than given
    written += static_cast<std::size_t>(n);
  }

  const auto length = static_cast<off_t>(bytes.size());
  if (end > length && ::ftruncate(fd, length) != 0) return Fault(FileOp::Write, errno);

  return std::nullopt;
}

// Makes the new file beside the one it replaces, `mode` as that one's. Only a file or a
// link another run left there when it was ended half-way goes: anything else in the way
// stays and is named.
int CreateTemporary(const LinkedPlace& temporary, mode_t mode, std::optional<FileFault>& fault) {
  // Never through a link, nor into a file that is there: always a new one of our own.
  constexpr int kFlags =
      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const HostPlace place = temporary.Place();
  for (int attempt = 0;; ++attempt) {
    const int fd =
        RetryUnlessEnding([&] { return ::openat(place.folder, place.path, kFlags, mode); });
    if (fd >= 0) return fd;
    const int error = errno;
    struct stat info {};
    if (error != EEXIST || attempt > 0 ||
        ::fstatat(place.folder, place.path, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      fault = FaultAt(FileOp::OpenWrite, place, temporary.shown, error);
      return -1;
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
      fault = NoFile(FileOp::OpenWrite, info.st_mode, temporary.shown);
      return -1;
    }
    ::unlinkat(place.folder, place.path, 0);
  }
}

}  // namespace

std::optional<FileFault> HeldFile::Overwrite(std::string_view bytes, Outlast outlast) {
  if (held_ >= 0) {
    written_.assign(bytes);
    waiting_ = true;
    return std::nullopt;
  }
  if (hold_) {
    // What will not open so, or is no file, is written the usual way.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const HostPlace place = PlaceOf(path_);
    held_ = RetryUnlessEnding([&] { return ::openat(place.folder, place.path, kFlags, 0644); });
    struct stat info {};
    if (held_ >= 0 && (::fstat(held_, &info) != 0 || !S_ISREG(info.st_mode))) Close();
  }
  // The first write goes to the file, so that what stands in its way is told at once.
  if (held_ >= 0 && !WriteOver(held_, bytes)) {
    heldLength_ = static_cast<long long>(bytes.size());
    written_.assign(bytes);
    return std::nullopt;
  }
  Close();
  return ReplaceFile(path_, bytes, outlast);
}

std::optional<FileFault> HeldFile::Read(std::size_t maxBytes, std::string& out) {
  if (held_ >= 0 && written_.size() <= maxBytes) {
    out.assign(written_);
    return std::nullopt;
  }
  // Not held, or longer than asked for: the path is read, and tells so.
  LetGo();
  return ReadSmallFile(path_, maxBytes, out);
}

std::optional<FileFault> HeldFile::Flush() {
  if (!waiting_) return std::nullopt;
  waiting_ = false;
  // Nothing but these writes changes a held file's length.
  if (std::optional<FileFault> fault =
          WriteOver(held_, written_, static_cast<off_t>(heldLength_))) {
    Close();
    return fault;
  }
  heldLength_ = static_cast<long long>(written_.size());
  return std::nullopt;
}

void HeldFile::LetGo() {
  if (Flush()) {
    // Only the page holds a file, in its own memory: a write there fails only as memory
    // runs out, which ends the page anyway.
  }
  Close();
}

void HeldFile::Close() {
  if (held_ >= 0) ::close(held_);
  held_ = -1;
  heldLength_ = -1;
  waiting_ = false;
}

std::optional<FileFault> ReplaceFile(const std::string& path, std::string_view bytes,
                                     Outlast outlast) {
  ReplacingFile file(path, outlast);
  file.Write(bytes);
  return file.Finish();
}

std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error) {
  const HostPlace place = PlaceOf(path);
  const int fd = ::openat(place.folder, place.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) {
    if (!taken) error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlinkat(place.folder, place.path, 0);
  }
  return out;
}

void RemoveFile(const std::string& path) {
  const HostPlace place = PlaceOf(path);
  ::unlinkat(place.folder, place.path, 0);
}

ReplacingFile::ReplacingFile(const std::string& path, Outlast outlast)
    : path_(path), outlast_(outlast) {
  mode_t type = 0;
  bool linked = false;
  int linkError = 0;
  const LinkedPlace target = LinkTarget(path, type, linked, linkError);
  const HostPlace place = PlaceOf(path);
  if (linkError != 0) {
    fault_ = ForCaller(FaultAt(FileOp::OpenWrite, place, path, linkError), path);
    return;
  }
  // A rename takes the place of a pipe or a device as readily as of a file; only a file, or
  // nothing, is replaced. A link is asked through as the system follows it too, for
  // /proc's links to a pipe, which name no file to follow to.
  if (linked && type == 0) type = TypeAt(place);
  if (type != 0 && !S_ISREG(type)) {
    fault_ = ForCaller(NoFile(FileOp::OpenWrite, type, path), path);
    return;
  }
  // A read-only file stays as it is, as it would were it written in place. Asked for the
  // real user, who is the effective one: the program is never set-user-ID.
  const HostPlace at = target.Place();
  if (type != 0 && ::faccessat(at.folder, at.path, W_OK, 0) != 0) {
    fault_ = ForCaller(FaultAt(FileOp::OpenWrite, at, target.shown, errno), path);
    return;
  }
  const LinkedPlace temporary{target.folder, target.path + ".new", target.shown + ".new"};
  std::optional<FileFault> fault;
  const int fd = CreateTemporary(temporary, type != 0 ? type & 0777 : 0644, fault);
  if (fd < 0) {
    fault_ = ForCaller(std::move(fault), path);
    return;
  }
  handle_ = fd;
  folder_ = temporary.folder;
  temporary_ = temporary.path;
  target_ = target.path;
}

ReplacingFile::~ReplacingFile() {
  Abandon();
}

std::optional<FileFault> ReplacingFile::Write(std::string_view bytes) {
  if (fault_) return fault_;
  const int fd = static_cast<int>(handle_);
  while (!bytes.empty()) {
    const ssize_t n = RetryUnlessEnding([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n <= 0) {
      // Stored fewer bytes than given, with no error: the disk is full.
      fault_ = ForCaller(Fault(FileOp::Write, n < 0 ? errno : ENOSPC), path_);
      Abandon();
      return fault_;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

std::optional<FileFault> ReplacingFile::Finish() {
  if (fault_) return fault_;
  FileHandle file(static_cast<int>(handle_));
  handle_ = -1;
  // On the disk before it takes the old one's place when it is to outlast a crash: a crash
  // then leaves the old file or the new one, never an empty or a torn one. A file system
  // that keeps nothing on a disk (EINVAL) has nothing to put there.
  int error = 0;
  if (outlast_ == Outlast::Crash &&
      RetryUnlessEnding([&] { return ::fdatasync(file.Get()); }) != 0 && errno != EINVAL) {
    error = errno;
  }
  if (const int closing = file.Close(); error == 0) error = closing;
  if (error == 0 && ::renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    // The file made beside goes again; the old one is as it was.
    fault_ = ForCaller(Fault(FileOp::Close, error), path_);
    ::unlinkat(folder_, temporary_.c_str(), 0);
  }
  return fault_;
}

void ReplacingFile::Abandon() {
  if (handle_ < 0) return;
  ::close(static_cast<int>(handle_));
  handle_ = -1;
  ::unlinkat(folder_, temporary_.c_str(), 0);
}

}  // namespace snirkel
