#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/options.h"
#include "files/host_file.h"

namespace snirkel {

// 1 or 2 when `path` names the program's standard output or error, by whatever name
// (/dev/stdout, /proc/self/fd/1, the very file it writes to); else 0.
int StandardStreamAt(const std::string& path);

// A standard stream that was closed when the program started gets a place holder that
// takes no writes: a file opened later never lands on descriptor 1 or 2, where the
// program's own lines would go into it. Writes to it still fail, and are said.
void HoldClosedStandardStreams();

// Whether two paths that are both there name one file, however reached (links, hard links).
bool SameFileThere(const std::string& a, const std::string& b);

// The line that refuses --picture and --animation before anything is played or written,
// when one is the replay being played (`replayFile`, empty for a link) or both are one
// file; empty when they are not.
std::string OutputsInTheWay(const Options& options, const std::string& replayFile);

// Where --picture or --animation writes its bytes as they are made: in the place of a
// file, in one move at Finish; or, when the path is a standard stream, into that stream
// where it stands, so a file opened to append is appended to.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);

  // The standard stream it writes to, if it is one.
  std::FILE* Stream() const { return stream_; }
  // False once anything failed; Finish tells why.
  bool Write(std::string_view bytes);
  // False with the reason in words that do not name the path.
  bool Finish(std::string& error);
  // Why a write failed so far; empty while all is well.
  const std::string& Error() const { return error_; }

 private:
  std::FILE* stream_ = nullptr;
  std::optional<ReplacingFile> file_;
  std::string error_;
};

}  // namespace snirkel
