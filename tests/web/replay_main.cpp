// Plays a browser run again on a native machine: the page's input record (keys at their
// passes, clock readings) in, the screen as RGBA and the checkpoint file out, exactly as the
// desktop program writes them.
//
//   snirkel_web_replay <input record> <end pass> <drive C: folder> <screen.rgba>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "app/session.h"
#include "console/dos_path.h"
#include "console/drive.h"
#include "console/platform.h"
#include "game/checkpoint_file.h"

namespace {

[[noreturn]] void Fail(const std::string& line) {
  std::fprintf(stderr, "snirkel_web_replay: %s\n", line.c_str());
  std::exit(1);
}

struct KeyEvent {
  std::uint64_t pass;
  snirkel::KeyText key;
};

struct ClockEvent {
  std::uint64_t pass;
  double seconds;
};

// The clock says what the page's clock said, at the same passes.
class ReplayPlatform : public snirkel::Platform {
 public:
  std::deque<ClockEvent> clock;

  double SecondsSinceMidnight(const snirkel::Console& console) override {
    if (clock.empty()) Fail("the game read the clock more often than in the page");
    const ClockEvent reading = clock.front();
    clock.pop_front();
    if (reading.pass != console.Passes()) {
      Fail("the clock was read at pass " + std::to_string(console.Passes()) +
           ", in the page at pass " + std::to_string(reading.pass));
    }
    return reading.seconds;
  }
  void StartTune(const snirkel::Tune&, const snirkel::Console&) override {}
  void StopTune(const snirkel::Console&) override {}
  void ReportError(const char* line) override { std::fprintf(stderr, "game: %s\n", line); }
};

std::deque<KeyEvent> ReadRecord(const char* path, ReplayPlatform& platform) {
  std::ifstream in(path);
  if (!in) Fail(std::string("cannot read ") + path);
  std::deque<KeyEvent> keys;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    std::uint64_t pass = 0;
    fields >> kind >> pass;
    if (kind == "key") {
      unsigned first = 0, second = 0;
      fields >> first;
      snirkel::KeyText key = snirkel::KeyText::Ordinary(static_cast<std::uint8_t>(first));
      if (fields >> second) key = snirkel::KeyText::Extended(static_cast<std::uint8_t>(second));
      keys.push_back({pass, key});
    } else if (kind == "clock") {
      std::string hex;
      fields >> hex;
      platform.clock.push_back({pass, std::strtod(hex.c_str(), nullptr)});
    } else if (kind == "full") {
      Fail("the input record is incomplete");
    } else if (!kind.empty()) {
      Fail("unknown line in the input record: " + line);
    }
    if (fields.fail() && !fields.eof()) Fail("bad line in the input record: " + line);
  }
  return keys;
}

// Runs as the page's host loop does: routines until the pass count reaches `pass`, and the
// routines after it that take no pass.
void RunTo(snirkel::Session& session, std::uint64_t pass) {
  while ((session.console.Passes() < pass || session.NextDue().kind == snirkel::Due::Kind::kNow) &&
         session.StepOnce()) {
  }
  if (session.console.Passes() != pass) {
    Fail("the program ended at pass " + std::to_string(session.console.Passes()) +
         ", before pass " + std::to_string(pass));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5)
    Fail("usage: snirkel_web_replay <input record> <end pass> <drive C:> <screen.rgba>");
  ReplayPlatform platform;
  std::deque<KeyEvent> keys = ReadRecord(argv[1], platform);
  const std::uint64_t end = std::strtoull(argv[2], nullptr, 10);

  std::string error;
  if (!snirkel::PrepareDrive(argv[3], error)) Fail(error);
  const std::optional<std::string> checkpoint =
      snirkel::MapDosPath(snirkel::kCheckpointDosPath, argv[3]);
  if (!checkpoint) Fail("cannot map the checkpoint file");

  snirkel::Session session(platform, *checkpoint);
  for (const KeyEvent& event : keys) {
    RunTo(session, event.pass);
    session.console.keys.Push(event.key);
  }
  RunTo(session, end);
  if (!platform.clock.empty()) Fail("the page read the clock more often than the game here");

  std::ofstream out(argv[4], std::ios::binary);
  const std::uint8_t* pixels = session.console.screen.Pixels();
  for (int i = 0; i < snirkel::Screen::kWidth * snirkel::Screen::kHeight; ++i) {
    const snirkel::Rgb& colour = snirkel::kVgaPalette[pixels[i] & 15];
    const char rgba[4] = {static_cast<char>(colour.r), static_cast<char>(colour.g),
                          static_cast<char>(colour.b), static_cast<char>(255)};
    out.write(rgba, 4);
  }
  if (!out.flush()) Fail(std::string("cannot write ") + argv[4]);
  return 0;
}
