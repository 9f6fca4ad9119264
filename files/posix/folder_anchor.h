#pragma once

#include <fcntl.h>

#include <string>

namespace snirkel {

// A path as the *at calls take it: relative to an open folder, or (AT_FDCWD) as it is.
// `path` points into the string it was made from, which must outlive it.
struct HostPlace {
  int folder = AT_FDCWD;
  const char* path = "";
};

// From now on until the program ends, every path of the file services under `path` is
// opened relative to the open folder `fd`: the folder that was locked, wherever it is
// renamed to, and never another made in its place. Made on the main thread before any
// other opens a file.
void AnchorFolder(const std::string& path, int fd);

// Where the host's calls find `path`: under the longest anchored folder that holds it,
// else as it is. Allocates nothing; it is asked at every step.
HostPlace PlaceOf(const std::string& path);

}  // namespace snirkel
