#include "game/checkpoint_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "console/service_stop.h"
#include "game/file_errors.h"

namespace snirkel {
namespace {

[[noreturn]] void Fail(FileOp op, int errnoValue, std::uint16_t where) {
  throw ServiceStop(FileErrorMessage(op, errnoValue), where);
}

// Owns a descriptor so that no path out of a call leaves it open.
class FileHandle {
 public:
  FileHandle(const std::string& path, int flags, mode_t mode = 0) {
    do {
      fd_ = ::open(path.c_str(), flags, mode);
    } while (fd_ < 0 && errno == EINTR);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool IsOpen() const { return fd_ >= 0; }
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

bool FolderExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void CheckpointStore::Write(std::string_view bytes) {
  constexpr std::uint16_t kWhere = location::kCheckpointWrite;
  // Overwritten in place and cut to length: truncating to zero at every step costs over ten
  // times more on a journalling file system.
  FileHandle file(hostPath_, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (!file.IsOpen()) Fail(FileOp::OpenWrite, errno, kWhere);

  std::size_t written = 0;
  // The file keeps what this write stored and nothing of the older, longer contents.
  const auto failWriting = [&](int error) {
    if (::ftruncate(file.Get(), static_cast<off_t>(written)) != 0) {
      // The write's own failure is the one to report.
    }
    Fail(FileOp::Write, error, kWhere);
  };
  while (written < bytes.size()) {
    const ssize_t n = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failWriting(errno);
    if (n == 0) failWriting(ENOSPC);  // stored fewer bytes than given
    written += static_cast<std::size_t>(n);
  }

  // Only an old file that was longer needs cutting, and asking its end is far cheaper than
  // an ftruncate that changes nothing.
  const off_t end = ::lseek(file.Get(), 0, SEEK_END);
  if (end < 0) Fail(FileOp::Write, errno, kWhere);
  const auto length = static_cast<off_t>(bytes.size());
  if (end > length && ::ftruncate(file.Get(), length) != 0) Fail(FileOp::Write, errno, kWhere);

  if (const int error = file.Close(); error != 0) Fail(FileOp::Close, error, kWhere);
}

const std::string& CheckpointStore::Read() {
  constexpr std::uint16_t kWhere = location::kCheckpointRead;
  FileHandle file(hostPath_, O_RDONLY | O_CLOEXEC);
  if (!file.IsOpen()) {
    int error = errno;
    if (error == ENOENT && !FolderExists(hostPath_)) error = ENOTDIR;
    Fail(FileOp::OpenRead, error, kWhere);
  }

  // Read into the buffer's whole capacity, so a steady-state read allocates nothing.
  constexpr std::size_t kFirstCapacity = 256;
  if (buffer_.capacity() < kFirstCapacity) buffer_.reserve(kFirstCapacity);
  buffer_.resize(buffer_.capacity());
  std::size_t used = 0;
  for (;;) {
    if (used == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const ssize_t n = ::read(file.Get(), buffer_.data() + used, buffer_.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(FileOp::Read, errno, kWhere);
    used += static_cast<std::size_t>(n);
    // On a regular file a short read is the end: no second read to see 0.
    if (used < buffer_.size()) break;
  }
  buffer_.resize(used);

  if (const int error = file.Close(); error != 0) Fail(FileOp::Read, error, kWhere);
  return buffer_;
}

}  // namespace snirkel
