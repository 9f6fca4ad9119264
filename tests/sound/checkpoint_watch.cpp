#include "tests/sound/checkpoint_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "game/checkpoint_file.h"
#include "tests/window/fixture/child_process.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// Far less than a step (100 ms), far more than the eat's write takes after its step's: on
// a busy machine of two cores that has been 5.1 ms, which made the eat's tone look 5 ms
// long where its step was 100.
constexpr auto kSameStep = 30ms;

// When the file was last written, on the steady clock: its time stamp rather than when the
// event was read, which a busy machine may delay by a few milliseconds. The kernel stamps
// a file it was asked the time of since with the fine clock; else with the tick's.
SteadyTime WrittenAt(const std::string& file, SteadyTime seen) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return seen;
  const SteadyTime steadyNow = std::chrono::steady_clock::now();
  const auto realNow = std::chrono::system_clock::now();
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_mtim.tv_sec) +
          std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  const auto ago = realNow - written;
  if (ago < std::chrono::system_clock::duration::zero() || ago > 1s) return seen;
  return steadyNow - std::chrono::duration_cast<SteadyTime::duration>(ago);
}

}  // namespace

std::vector<Eat> EatsIn(const std::vector<CheckpointWrite>& writes) {
  std::vector<Eat> eats;
  const CheckpointWrite* last = nullptr;
  for (const CheckpointWrite& write : writes) {
    if (!write.state) continue;
    if (last != nullptr) {
      const GameState& before = *last->state;
      const GameState& now = *write.state;
      if (now.level == before.level && now.foodLeft == before.foodLeft - 1) {
        eats.push_back({write.at, now.level, now.foodLeft, true});
      } else if (now.level == before.level + 1) {
        eats.push_back({last->at, before.level, 0, false});
      }
    }
    last = &write;
  }
  return eats;
}

std::vector<Step> StepsIn(const std::vector<CheckpointWrite>& writes) {
  std::vector<Step> steps;
  for (const CheckpointWrite& write : writes) {
    if (!steps.empty() && write.at - steps.back().at < kSameStep) continue;
    steps.push_back({write.at, write.state ? write.state->level : 0});
  }
  return steps;
}

CheckpointWatch::CheckpointWatch(const std::string& file) : file_(file) {
  inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) return;
  const std::string folder = std::filesystem::path(file).parent_path().string();
  // The file is written beside and renamed onto its name (moved to); a file written in
  // place is closed after writing.
  watch_ = ::inotify_add_watch(inotify_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  if (watch_ < 0) return;
  reader_ = std::thread([this] { Read(); });
}

CheckpointWatch::~CheckpointWatch() {
  if (reader_.joinable()) {
    const char stop = 0;
    if (::write(wake_[1], &stop, 1) == 1)
      reader_.join();
    else
      reader_.detach();
  }
  for (int fd : {inotify_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void CheckpointWatch::Read() {
  const std::string name = std::filesystem::path(file_).filename().string();
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    const SteadyTime at = std::chrono::steady_clock::now();
    bool ours = false;
    for (ssize_t offset = 0; offset < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      if (event->len > 0 && name == event->name) ours = true;
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    if (!ours) continue;
    CheckpointWrite write{WrittenAt(file_, at), std::nullopt};
    GameState state;
    // The next write is a step away; one begun already shows as a short or mixed file.
    if (ReadCheckpointFields(ReadFile(file_), state) == nullptr) write.state = state;
    std::lock_guard lock(mutex_);
    writes_.push_back(std::move(write));
  }
}

std::vector<CheckpointWrite> CheckpointWatch::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

bool CheckpointWatch::Await(const std::function<bool(const std::vector<CheckpointWrite>&)>& done,
                            std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (done(Writes())) return true;
    std::this_thread::sleep_for(2ms);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace snirkel::testing
