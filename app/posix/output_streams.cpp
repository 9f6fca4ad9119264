/*
 * Identifies files by device and inode number, so links and other names for one file match, and
 * fills closed standard descriptors.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/output_file.h"

namespace snirkel {

void HoldClosedStandardStreams() {
  // Goes upwards because open gives the lowest free number: with 0 and 1 closed, starting at 1
  // would get 0.
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this very one.
    if (::open("/dev/null", O_RDONLY) != stream) return;
  }
}

int StandardStreamAt(const std::string& path) {
  struct stat named {};
  // A path that cannot be looked up counts as no stream.
  if (::stat(path.c_str(), &named) != 0) return 0;
  for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open {};
    if (::fstat(stream, &open) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino) {
      return stream;
    }
  }
  return 0;
}

bool SameFileThere(const std::string& a, const std::string& b) {
  struct stat x {
  }, y{};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

}  // namespace snirkel
