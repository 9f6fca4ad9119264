#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "files/file_failure.h"

namespace snirkel {

// The whole of an open file into `out`, at most `maxBytes` of it, for every host.
// `readAt(data, size, offset)` reads once at that offset: the count read, or nullopt with
// the host's failure in its `fault` argument. Read into the buffer's whole capacity, so a
// steady-state read allocates nothing; one byte past the bound tells a file that is too long.
template <class ReadAt>
std::optional<FileFault> ReadBounded(std::size_t maxBytes, std::string& out, ReadAt readAt) {
  constexpr std::size_t kFirstCapacity = 256;
  if (out.capacity() < kFirstCapacity) out.reserve(kFirstCapacity);
  out.resize(out.capacity());
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(std::min(out.size() * 2, maxBytes + 1));
    FileFault fault{FileOp::Read, FileFailure::Other};
    const std::optional<std::size_t> n = readAt(out.data() + used, out.size() - used, used, fault);
    if (!n) {
      out.clear();
      return fault;
    }
    used += *n;
    if (used > maxBytes) {
      out.clear();
      return FileFault{FileOp::Read, FileFailure::TooLarge};
    }
    // A short read is the end: no second read to see 0.
    if (used < out.size()) break;
  }
  out.resize(used);
  return std::nullopt;
}

}  // namespace snirkel
