/*
 * O_EXCL makes the test for an existing name and the creation one step, so two callers racing for
 * a name cannot both get it.
 */
#include "console/sdl/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace snirkel {

std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  taken = fd < 0 && errno == EEXIST;
  if (fd < 0) {
    if (!taken) error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    // Read errno before close and unlink can change it.
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
  }
  return out;
}

}  // namespace snirkel
