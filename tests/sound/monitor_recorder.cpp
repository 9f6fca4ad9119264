#include "tests/sound/monitor_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace snirkel::testing {
namespace {

constexpr double kRate = 48000;
// How far around a sample the pieces that map it are taken from: a server cycle run late
// and not made up leaves every later sample short of the clock, so pieces across one
// would place the sample early.
constexpr std::size_t kNear = 48000 / 4;

}  // namespace

SteadyTime Recording::TimeOf(std::size_t index) const {
  using namespace std::chrono;
  std::optional<SteadyTime> start;
  for (const Piece& piece : pieces) {
    if (piece.end + kNear < index || piece.end > index + kNear) continue;
    const SteadyTime candidate =
        piece.arrival - duration_cast<steady_clock::duration>(duration<double>(piece.end / kRate));
    if (!start || candidate < *start) start = candidate;
  }
  if (!start) return {};
  return *start + duration_cast<steady_clock::duration>(duration<double>(index / kRate));
}

MonitorRecorder::MonitorRecorder(const EnvironmentChanges& environment, const std::string& source,
                                 const std::string& fifoPath, const std::string& logPath)
    : logPath_(logPath) {
  ::unlink(fifoPath.c_str());
  if (::mkfifo(fifoPath.c_str(), 0600) != 0) return;
  // Opened before parec, which would otherwise wait for a reader to open its output.
  fifo_ = ::open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fifo_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) return;
  // Small pieces, so that each one's arrival says closely when its samples were played.
  parec_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/parec", "--raw", "--format=s16le", "--rate=48000",
                               "--channels=1", "--device=" + source, "--latency-msec=5", fifoPath},
      environment, logPath);
  reader_ = std::thread([this] { Read(); });
}

MonitorRecorder::~MonitorRecorder() {
  parec_.reset();
  if (reader_.joinable()) {
    const char stop = 0;
    if (::write(wake_[1], &stop, 1) != 1) {
      // The reader then ends with parec's end of the pipe.
    }
    reader_.join();
  }
  for (int fd : {fifo_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void MonitorRecorder::Read() {
  std::vector<char> buffer(1 << 16);
  std::string odd;  // half a sample, left from the last read
  for (;;) {
    pollfd fds[2] = {{fifo_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) {
      // Hung up: parec ended.
      if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) return;
      continue;
    }
    const ssize_t n = ::read(fifo_, buffer.data(), buffer.size());
    const SteadyTime arrival = std::chrono::steady_clock::now();
    if (n <= 0) continue;
    odd.append(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t whole = odd.size() / 2;
    std::lock_guard lock(mutex_);
    const std::size_t before = recording_.samples.size();
    recording_.samples.resize(before + whole);
    std::memcpy(recording_.samples.data() + before, odd.data(), whole * 2);
    odd.erase(0, whole * 2);
    recording_.pieces.push_back({arrival, recording_.samples.size()});
  }
}

bool MonitorRecorder::AwaitStart(std::chrono::milliseconds timeout, std::string& error) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard lock(mutex_);
      if (!recording_.pieces.empty()) return true;
    }
    if (!parec_ || !parec_->Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  error = parec_ ? "parec recorded nothing: " + ReadFile(logPath_) : "cannot make the pipe";
  return false;
}

bool MonitorRecorder::AwaitRecordedPast(SteadyTime time, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard lock(mutex_);
      if (!recording_.samples.empty() && recording_.TimeOf(recording_.samples.size() - 1) > time) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

Recording MonitorRecorder::Take() const {
  std::lock_guard lock(mutex_);
  return recording_;
}

}  // namespace snirkel::testing
