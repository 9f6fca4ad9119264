// One checkpoint cycle against the bare system calls that leave the same bytes on disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "files/drive.h"
#include "game/checkpoint_file.h"
#include "machine/checkpoint_store.h"

namespace snirkel {
namespace {

// The file of one benchmark, in a fresh folder removed afterwards.
class BenchFile {
 public:
  BenchFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "snirkel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
  }
  ~BenchFile() { std::filesystem::remove_all(folder_); }
  std::string Path() const { return folder_ + "/Stack.Dat"; }
  // Locked as a game's state folder is: its files are then opened relative to it.
  void Lock() const {
    std::string error;
    std::string warning;
    if (!LockStateFolder(folder_, error, warning)) throw std::runtime_error(error);
  }

 private:
  std::string folder_;
};

constexpr std::string_view kExampleFile =
    "12,20,220,132,22,22,\"Right\",\"Down\",33,22,0\r\n1,0,20,1,5000\r\n";

GameState ExampleState() {
  GameState state;
  if (ReadCheckpointFields(kExampleFile, state) != nullptr) throw std::runtime_error("bad example");
  return state;
}

// Argument 1: in a locked state folder, as in a game.
void BM_CheckpointCycle(benchmark::State& bench) {
  const BenchFile file;
  if (bench.range(0) == 1) file.Lock();
  CheckpointStore store(file.Path());
  GameState state = ExampleState();
  std::string out;
  for (auto _ : bench) {
    FormatCheckpoint(state, out);
    store.Write(out);
    if (ReadCheckpointFields(store.Read(), state) != nullptr) bench.SkipWithError("read failed");
  }
}
BENCHMARK(BM_CheckpointCycle)->Arg(0)->Arg(1);

void BM_FormatAndReadFields(benchmark::State& bench) {
  GameState state = ExampleState();
  std::string out;
  for (auto _ : bench) {
    FormatCheckpoint(state, out);
    if (ReadCheckpointFields(out, state) != nullptr) bench.SkipWithError("read failed");
    benchmark::DoNotOptimize(state.speedDelay);
  }
}
BENCHMARK(BM_FormatAndReadFields);

enum class Cut { kFtruncate, kLseekThenFtruncate, kOpenTruncate };

// open, write, cut, close, open, read, close: no error handling, no parsing. Overwritten in
// place, so not whole at every instant: the floor of what the file costs at all.
void BareCycle(benchmark::State& bench, Cut cut) {
  const BenchFile file;
  const std::string path = file.Path();
  GameState state = ExampleState();
  std::string bytes;
  FormatCheckpoint(state, bytes);
  const auto length = static_cast<off_t>(bytes.size());
  char buffer[256];
  const int writeFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (cut == Cut::kOpenTruncate ? O_TRUNC : 0);
  for (auto _ : bench) {
    int fd = ::open(path.c_str(), writeFlags, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    if (cut == Cut::kFtruncate) benchmark::DoNotOptimize(::ftruncate(fd, length));
    if (cut == Cut::kLseekThenFtruncate && ::lseek(fd, 0, SEEK_END) > length) {
      benchmark::DoNotOptimize(::ftruncate(fd, length));
    }
    ::close(fd);
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, buffer, sizeof(buffer)));
    ::close(fd);
  }
}
BENCHMARK_CAPTURE(BareCycle, ftruncate, Cut::kFtruncate);
BENCHMARK_CAPTURE(BareCycle, lseek_then_ftruncate, Cut::kLseekThenFtruncate);
BENCHMARK_CAPTURE(BareCycle, open_truncate, Cut::kOpenTruncate);

// The same bytes whole at every instant, a crash included: made beside, put on the disk,
// renamed onto the file; then read back. The floor of the checkpoint's own way.
void BM_BareReplaceCycle(benchmark::State& bench) {
  const BenchFile file;
  const std::string path = file.Path();
  const std::string beside = path + ".new";
  GameState state = ExampleState();
  std::string bytes;
  FormatCheckpoint(state, bytes);
  char buffer[256];
  for (auto _ : bench) {
    int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    benchmark::DoNotOptimize(::fdatasync(fd));
    ::close(fd);
    benchmark::DoNotOptimize(::rename(beside.c_str(), path.c_str()));
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, buffer, sizeof(buffer)));
    ::close(fd);
  }
}
BENCHMARK(BM_BareReplaceCycle);

}  // namespace
}  // namespace snirkel
