#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_failure.h"

namespace snirkel {

// Every file the program opens may be hostile: it is opened without waiting, refused
// unless it reads like a file (a pipe, a socket or a terminal in its place does not), and
// read only up to a bound. An end signal during a call cuts it short: Interrupted.

// The whole file into `out`, whose capacity is kept for the next call. A file longer than
// `maxBytes` fails with TooLarge.
std::optional<FileFault> ReadSmallFile(const std::string& path, std::size_t maxBytes,
                                       std::string& out);

// Makes the file hold exactly `bytes`: created when missing, else overwritten in place
// and cut to length. After a failure it keeps what this call stored, nothing older.
std::optional<FileFault> OverwriteFile(const std::string& path, std::string_view bytes);

// Makes the file hold exactly `bytes` in one move: written beside it ("<path>.new") and
// put in its place, so no reader ever sees half of it. Nothing is left beside it. What is
// in its place must be a file: a folder, a pipe or a device there is refused.
std::optional<FileFault> ReplaceFile(const std::string& path, std::string_view bytes);

// Creates `path` as a new file, never over another, and gives a stream to write it with.
// Null when it cannot: `taken` when a file of that name is there already, else a reason in
// `error` that names the path.
std::FILE* CreateNewFile(const std::string& path, bool& taken, std::string& error);

// Removes the file, if it is there; for undoing what a failed write left.
void RemoveFile(const std::string& path);

}  // namespace snirkel
