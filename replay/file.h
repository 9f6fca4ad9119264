#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "replay/recorder.h"

namespace snirkel {

// The folder of the state folder where every run leaves its replay.
inline constexpr std::string_view kReplaysFolder = "replays";
inline constexpr std::size_t kReplaysKept = 20;

// "2026-12-24-081503.replay", or with "-N" before ".replay" for N > 0.
std::string ReplayName(const std::tm& local, int number);
// A file in the replays folder, as the folder tells of it.
struct ReplayEntry {
  std::string name;
  // When it was last written, in any unit that only needs to order.
  std::int64_t written = 0;
  std::uintmax_t bytes = 0;
};
// Of the files in the replays folder, the replays to remove so that `keep` are left with
// the one to come: the least lately written first, whatever their names say (a clock once
// set ahead, or set back, names them out of order). A time later than `now` was written
// while the clock was ahead and has been put right since: such a replay is older than
// every one written up to now. Other files are never among them; an empty replay (one a
// full disk cut off before its first line) takes no place and goes.
std::vector<std::string> ReplaysToRemove(std::vector<ReplayEntry> entries, std::size_t keep,
                                         std::int64_t now);

// A new replay file, appended to line by line as the game goes; each line reaches the
// system at once, so a crash or a kill keeps what was played up to then.
class ReplayFile : public ReplaySink {
 public:
  // Makes the folder where missing and removes the oldest replays. Nullptr and a reason
  // when no file can be made.
  static std::unique_ptr<ReplayFile> Create(const std::string& stateFolder, std::time_t when,
                                            std::string& error);
  // `made` when this program made the file: then one left without a whole line goes again.
  ReplayFile(std::FILE* file, std::string path, bool made = false)
      : file_(file), path_(std::move(path)), made_(made) {}
  ~ReplayFile() override;
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;

  // A failed write is said once on stderr; the game goes on unrecorded.
  void Write(std::string_view line) override;
  const std::string& Path() const { return path_; }

 private:
  std::FILE* file_;
  std::string path_;
  bool made_;
  bool failed_ = false;
  bool lineWritten_ = false;
};

}  // namespace snirkel
