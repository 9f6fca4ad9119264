/*
 * Finds the host folder for drive C: from the environment and makes the folders it needs.
 * DriveRootFromEnvironment takes XDG_STATE_HOME, or else HOME with the usual state folder added.
 * PrepareDrive maps the Windows folder below a given root and creates every folder down to it, so
 * the root itself is made on the way. Both write `error` only when they fail.
 */
#include "console/drive.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/dos_path.h"

namespace snirkel {
namespace {

constexpr std::string_view kWindowsFolderDosPath = "C:\\Windows";
constexpr std::string_view kDriveFolder = "/snirkel/drive_c";
constexpr std::string_view kHomeStateFolder = "/.local/state";

// The size test keeps "/" itself, which would otherwise become empty.
std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// An absolute host path from the environment, without trailing slashes.
std::optional<std::string_view> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts as unset too: its first character is the terminator, not '/'.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return WithoutTrailingSlashes(value);
}

}  // namespace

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

bool PrepareDrive(const std::string& root, std::string& error) {
  const std::optional<std::string> windows = MapDosPath(kWindowsFolderDosPath, root);
  if (!windows) {
    error = "the folder for drive C: is not set";
    return false;
  }
  // Each folder on the way, as mkdir -p makes them.
  for (std::size_t slash = 0; slash != std::string::npos;) {
    // Searching from slash + 1 skips the leading '/': "/a/b" gives "/a", then find returns npos
    // and substr takes all of "/a/b".
    slash = windows->find('/', slash + 1);
    const std::string folder = windows->substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) == 0) continue;
    // Kept now, because stat may change errno.
    const int mkdirError = errno;
    struct stat info {};
    // Whatever mkdir's reason, a folder that is there will do; stat follows links, so a link to a
    // folder counts.
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    error =
        "drive C: cannot make the folder " + folder + ": " +
        (mkdirError == EEXIST ? "a file of that name is in the way" : std::strerror(mkdirError));
    return false;
  }
  return true;
}

}  // namespace snirkel
