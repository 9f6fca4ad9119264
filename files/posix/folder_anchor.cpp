/*
 * Keeps one process-wide list of folder paths with their open descriptors, and turns a path under
 * one of them into that descriptor plus the remainder. Nothing locks the list, so anchoring must
 * finish before other threads look paths up.
 */
#include "files/posix/folder_anchor.h"

#include <string_view>
#include <utility>
#include <vector>

namespace snirkel {
namespace {

struct Anchor {
  std::string path;
  int fd;
};

std::vector<Anchor>& Anchors() {
  static std::vector<Anchor> anchors;
  return anchors;
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

void AnchorFolder(const std::string& path, int fd) {
  Anchors().push_back({std::string(WithoutTrailingSlashes(path)), fd});
}

HostPlace PlaceOf(const std::string& path) {
  HostPlace place{AT_FDCWD, path.c_str()};
  std::size_t longest = 0;
  for (const Anchor& anchor : Anchors()) {
    const std::size_t size = anchor.path.size();
    if (size <= longest || anchor.path == "/" || path.compare(0, size, anchor.path) != 0) continue;
    // The match must end at a separator: with /a/b anchored, /a/bc is passed over, while /a/b//c
    // gives c.
    if (path.size() > size && path[size] != '/') continue;
    std::size_t rest = size;
    while (rest < path.size() && path[rest] == '/') ++rest;
    place = {anchor.fd, rest == path.size() ? "." : path.c_str() + rest};
    longest = size;
  }
  return place;
}

}  // namespace snirkel
