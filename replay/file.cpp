/*
 * Makes room in the replays folder, opens a new file there and appends lines to it for one run.
 * Create lists the folder, has ReplaysToRemove choose the files to go, deletes them and only then
 * makes the new one, named from the local time. NameOrder decides what counts as a replay, so a
 * file whose name it refuses is left alone. Write and the destructor share flags that tell whether
 * writing goes on and whether the file stays.
 */
#include "replay/file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "files/host_file.h"
#include "files/numbered_file.h"
#include "files/utf8_path.h"

namespace snirkel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".replay";
// "2026-12-24-081503"
constexpr std::size_t kStampLength = 17;
constexpr int kMaxNumber = 99;

// The order in which a replay's name was given: its stamp, then its number.
std::optional<std::pair<std::string, int>> NameOrder(std::string_view name) {
  if (!name.ends_with(kExtension) || name.size() < kStampLength + kExtension.size()) {
    return std::nullopt;
  }
  const std::string_view stamp = name.substr(0, kStampLength);
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    // Dashes stand at 4, 7 and 10; the other fourteen places must be digits. Only this shape is
    // checked, not the date.
    const bool dash = i == 4 || i == 7 || i == 10;
    if (dash ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return std::nullopt;
  }
  std::string_view rest = name.substr(kStampLength, name.size() - kStampLength - kExtension.size());
  int number = 0;
  if (!rest.empty()) {
    // A name without a suffix has number 0, so "-0" and a leading zero as in "-07" are refused,
    // while "-7" gives 7.
    if (rest[0] != '-' || rest.size() < 2 || rest[1] == '0') return std::nullopt;
    rest.remove_prefix(1);
    const auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (failure != std::errc{} || end != rest.data() + rest.size() || number > kMaxNumber) {
      return std::nullopt;
    }
  }
  return std::pair(std::string(stamp), number);
}

}  // namespace

std::string ReplayName(const std::tm& local, int number) {
  return TimeName("", local, number, kExtension);
}

std::vector<std::string> ReplaysToRemove(std::vector<ReplayEntry> entries, std::size_t keep,
                                         std::int64_t now) {
  struct Replay {
    bool future;
    std::int64_t written;
    std::pair<std::string, int> order;
    std::string name;
    bool operator<(const Replay& other) const {
      // The future first: each was written before the clock was put back to now.
      if (future != other.future) return future;
      // Equal write times fall back to the name; the number compares as an int, so 2 comes before
      // 10.
      return std::tie(written, order) < std::tie(other.written, other.order);
    }
  };
  std::vector<Replay> replays;
  std::vector<std::string> old;
  for (ReplayEntry& entry : entries) {
    auto order = NameOrder(entry.name);
    if (!order) continue;
    if (entry.bytes == 0) {
      old.push_back(std::move(entry.name));
      continue;
    }
    // The order holds its own copy of the stamp, so the name it was read from can be moved away
    // here.
    replays.push_back(
        {entry.written > now, entry.written, std::move(*order), std::move(entry.name)});
  }
  std::sort(replays.begin(), replays.end());
  // One place is kept for the replay to come.
  const std::size_t stay = keep > 0 ? keep - 1 : 0;
  // Adding `stay` avoids an unsigned subtraction that would wrap when there are few replays. With
  // `keep` 20, `stay` is 19: of 25 replays the first 6 go, of 19 none.
  for (std::size_t i = 0; i + stay < replays.size(); ++i) old.push_back(replays[i].name);
  return old;
}

std::unique_ptr<ReplayFile> ReplayFile::Create(const std::string& stateFolder, std::time_t when,
                                               std::string& error) {
  const fs::path folder = PathFromUtf8(stateFolder) / kReplaysFolder;
  std::error_code failure;
  fs::create_directories(folder, failure);
  // A link to a folder is followed, as the drive's is: players keep folders elsewhere.
  if (failure || !fs::is_directory(fs::status(folder, failure))) {
    error = Utf8FromPath(folder) + ": " + (failure ? failure.message() : "not a folder");
    return nullptr;
  }
  std::vector<ReplayEntry> entries;
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end;
       it.increment(failure)) {
    // Kept apart from `failure`, which the loop tests, so one file that cannot be examined does
    // not end the listing.
    std::error_code unreadable;
    if (!it->is_regular_file(unreadable)) continue;
    const auto written = it->last_write_time(unreadable);
    const std::uintmax_t bytes = it->file_size(unreadable);
    if (unreadable) continue;
    entries.push_back({it->path().filename().string(),
                       static_cast<std::int64_t>(written.time_since_epoch().count()), bytes});
  }
  const auto now = fs::file_time_type::clock::now().time_since_epoch().count();
  // `now` is a raw count of the same clock that last_write_time uses, so the two compare directly.
  for (const std::string& old :
       ReplaysToRemove(std::move(entries), kReplaysKept, static_cast<std::int64_t>(now))) {
    // The result is not looked at: an old replay that cannot be removed does not stop the new one.
    fs::remove(folder / old, failure);
  }
  const std::tm local = LocalTime(when);
  std::string path;
  bool allTaken = false;
  std::FILE* file = CreateNumberedFile(
      [&](int number) { return Utf8FromPath(folder / ReplayName(local, number)); }, kMaxNumber,
      path, allTaken, error);
  if (file != nullptr) return std::make_unique<ReplayFile>(file, path, true);
  if (allTaken) {
    error = "every name for " + ReplayName(local, 0) + " is taken in " + Utf8FromPath(folder);
  }
  return nullptr;
}

ReplayFile::~ReplayFile() {
  // Closing comes before RemoveFile because Windows does not normally delete an open file. After a
  // failed write the user has been told already, so a failed close stays silent.
  if (std::fclose(file_) != 0 && !failed_) {
    std::fprintf(stderr, "snirkel: cannot finish the replay %s: %s\n", path_.c_str(),
                 std::strerror(errno));
  }
  // A replay without a whole line plays nothing; left, they would pile up on a full disk.
  if (made_ && !lineWritten_) RemoveFile(path_);
}

void ReplayFile::Write(std::string_view line) {
  // Nothing may follow a lost line: each line counts its passes from the one before, so later ones
  // would play at the wrong pass.
  if (failed_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0) {
    // Set only after the flush, since a line still in the buffer may never reach the file.
    lineWritten_ = true;
    return;
  }
  failed_ = true;
  std::fprintf(stderr, "snirkel: cannot write the replay %s: %s; the rest goes unrecorded\n",
               path_.c_str(), std::strerror(errno));
}

}  // namespace snirkel
