#include <sys/stat.h>
#include <unistd.h>

#include "app/output_file.h"

namespace snirkel {

int StandardStreamAt(const std::string& path) {
  struct stat named {};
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
