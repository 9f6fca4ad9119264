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
// set ahead, or set back, names them out of order). Other files are never among them, and
// an empty replay (a full disk's) takes no place.
std::vector<std::string> ReplaysToRemove(std::vector<ReplayEntry> entries, std::size_t keep);

// A new replay file, appended to line by line as the game goes; each line reaches the
// system at once, so a crash or a kill keeps what was played up to then.
class ReplayFile : public ReplaySink {
 public:
  // Makes the folder where missing and removes the oldest replays. Nullptr and a reason
  // when no file can be made.
  static std::unique_ptr<ReplayFile> Create(const std::string& stateFolder, std::time_t when,
                                            std::string& error);
  ReplayFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  ~ReplayFile() override;
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;

  // A failed write is said once on stderr; the game goes on unrecorded.
  void Write(std::string_view line) override;
  const std::string& Path() const { return path_; }

 private:
  std::FILE* file_;
  std::string path_;
  bool failed_ = false;
};

}  // namespace snirkel
