// Plays a browser run again on a native machine: the page's replay in, the screen as RGBA
// and the checkpoint file out, exactly as the desktop program writes them.
//
//   snirkel_web_replay <replay> <end pass> <drive C: folder> <screen.rgba>
//
// A run still going has no end line yet: it ends at <end pass>, where the page was looked at.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "app/replay_headless.h"
#include "files/dos_path.h"
#include "files/drive.h"
#include "game/checkpoint_file.h"
#include "replay/load.h"

namespace {

[[noreturn]] void Fail(const std::string& line) {
  std::fprintf(stderr, "snirkel_web_replay: %s\n", line.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    Fail("usage: snirkel_web_replay <replay> <end pass> <drive C:> <screen.rgba>");
  }
  std::string error;
  std::optional<snirkel::Replay> replay = snirkel::LoadReplay(argv[1], error);
  if (!replay) Fail(error);
  const std::uint64_t end = std::strtoull(argv[2], nullptr, 10);
  if (!replay->exitCode) {
    if (end < replay->endPass) Fail("the page was looked at before its replay's last line");
    replay->endPass = end;
  }

  if (!snirkel::PrepareDrive(argv[3], error)) Fail(error);
  const std::optional<std::string> checkpoint =
      snirkel::MapDosPath(snirkel::kCheckpointDosPath, argv[3]);
  if (!checkpoint) Fail("cannot map the checkpoint file");
  snirkel::HeadlessPlayback playback(*checkpoint);
  const snirkel::PlaybackOutcome outcome = playback.Play(*replay);
  if (outcome.mismatch) Fail(snirkel::ReplayMismatchLine(argv[1], *outcome.mismatch));
  if (playback.session.Passes() != end) {
    Fail("the program ended at pass " + std::to_string(playback.session.Passes()) +
         ", not at pass " + std::to_string(end));
  }

  std::ofstream out(argv[4], std::ios::binary);
  const std::uint8_t* pixels = playback.session.console.screen.Pixels();
  for (int i = 0; i < snirkel::Screen::kWidth * snirkel::Screen::kHeight; ++i) {
    const snirkel::Rgb& colour = snirkel::kVgaPalette[pixels[i] & 15];
    const char rgba[4] = {static_cast<char>(colour.r), static_cast<char>(colour.g),
                          static_cast<char>(colour.b), static_cast<char>(255)};
    out.write(rgba, 4);
  }
  if (!out.flush()) Fail(std::string("cannot write ") + argv[4]);
  return 0;
}
