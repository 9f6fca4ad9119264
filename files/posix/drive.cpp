#include "files/drive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/posix/folder_anchor.h"
#include "files/posix/retry.h"

namespace snirkel {
namespace {

constexpr std::string_view kDriveFolder = "/snirkel/drive_c";
constexpr std::string_view kHomeStateFolder = "/.local/state";

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// An absolute host path from the environment, without trailing slashes.
std::optional<std::string_view> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return WithoutTrailingSlashes(value);
}

}  // namespace

// Each folder on the way, as mkdir -p makes them.
bool MakeFolders(const std::string& path, std::string& error) {
  for (std::size_t slash = 0; slash != std::string::npos;) {
    slash = path.find('/', slash + 1);
    const std::string folder = path.substr(0, slash);
    const HostPlace place = PlaceOf(folder);
    if (::mkdirat(place.folder, place.path, 0755) == 0) continue;
    const int mkdirError = errno;
    struct stat info {};
    if (::fstatat(place.folder, place.path, &info, 0) == 0 && S_ISDIR(info.st_mode)) continue;
    error =
        "cannot make the folder " + folder + ": " +
        (mkdirError == EEXIST ? "a file of that name is in the way" : std::strerror(mkdirError));
    return false;
  }
  return true;
}

std::optional<std::string> DriveRootFromEnvironment(std::string& error) {
  if (const auto stateHome = AbsoluteVariable("XDG_STATE_HOME")) {
    return std::string(*stateHome) + std::string(kDriveFolder);
  }
  if (const auto home = AbsoluteVariable("HOME")) {
    return std::string(*home) + std::string(kHomeStateFolder) + std::string(kDriveFolder);
  }
  error =
      "neither XDG_STATE_HOME nor HOME names an absolute folder; "
      "there is nowhere to keep drive C:";
  return std::nullopt;
}

bool LockStateFolder(const std::string& folder, std::string& error, std::string& warning) {
  if (!MakeFolders(folder, error)) return false;
  // Held by the open descriptor until the program ends; no child inherits it.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    // A folder one may write in but not list: the drive in it still works.
    warning = "no right to read the state folder " + folder +
              ", so it cannot be locked; nothing stops a second copy of Snirkel from sharing "
              "drive C:";
    return true;
  }
  if (fd < 0) {
    error = "cannot open the state folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (RetryUnlessEnding([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) {
    // The drive is the folder locked: renamed, it takes the drive with it, and a folder
    // made later in its place is another copy's.
    AnchorFolder(folder, fd);
    return true;
  }
  const int lockError = errno;
  if (lockError == EWOULDBLOCK) {
    error = std::string(kAlreadyRunning) + folder + "; only one copy at a time can use it";
  } else if (lockError == ENOLCK || lockError == EOPNOTSUPP || lockError == EBADF ||
             lockError == EINVAL) {
    warning = "the file system of " + folder +
              " keeps no locks; nothing stops a second copy of Snirkel from sharing drive C:";
    AnchorFolder(folder, fd);
    return true;
  } else {
    error = "cannot lock the state folder " + folder + ": " + std::strerror(lockError);
  }
  ::close(fd);
  return false;
}

}  // namespace snirkel
