/*
 * Walks the DOS path name by name and builds the host path on top of the drive's root, which also
 * serves as the floor that ".." cannot pass.
 */
#include "files/dos_path.h"

#include <algorithm>

namespace snirkel {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::optional<std::string> MapDosPath(std::string_view dosPath, std::string_view driveCRoot) {
  if (driveCRoot.empty() || dosPath.find('\0') != std::string_view::npos) return std::nullopt;
  if (dosPath.size() < 3 || (dosPath[0] != 'C' && dosPath[0] != 'c') || dosPath[1] != ':' ||
      !IsSeparator(dosPath[2])) {
    return std::nullopt;
  }
  const std::string_view root = WithoutTrailingSlashes(driveCRoot);
  std::string host(root);
  // A slash is a separator too, so that no name can carry a host ".." past the root.
  std::size_t pos = 3;
  // At the very end one empty name may be read, which is skipped; "C:\" gives just the root.
  while (pos <= dosPath.size()) {
    std::size_t end = pos;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    const std::string_view name = dosPath.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // Cuts the last name with its slash, but not into the root. With root "/" and host "/a" the
      // slash is at 0, so the root's length 1 wins and "/" remains.
      if (host.size() > root.size()) host.resize(std::max(host.rfind('/'), root.size()));
      continue;
    }
    if (host.back() != '/') host += '/';
    host += name;
  }
  return host;
}

}  // namespace snirkel
