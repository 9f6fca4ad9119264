// Plays one music string on the real machine while keeping time, so that a test can record
// the speaker through SDL's disk audio driver and measure the tone.
// Usage: snirkel_tone_probe MUSIC STOP_MS RUN_MS   (STOP_MS 0: let the tune play out)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/sdl/sdl_platform.h"

namespace {

std::uint64_t PassesFor(long millis) {
  return static_cast<std::uint64_t>(static_cast<double>(millis) / 1000.0 /
                                    snirkel::kSecondsPerPass);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MUSIC STOP_MS RUN_MS\n", argv[0]);
    return 2;
  }
  const long stopMillis = std::strtol(argv[2], nullptr, 10);
  const long runMillis = std::strtol(argv[3], nullptr, 10);
  std::string error;
  std::unique_ptr<snirkel::Platform> platform = snirkel::CreateSdlPlatform({}, error);
  if (!platform) {
    std::fprintf(stderr, "snirkel_tone_probe: %s\n", error.c_str());
    return 1;
  }
  snirkel::Console console(*platform);
  // The first poll starts the machine's clock, as the game's first poll does; a tone
  // started before it would be timed from a later start.
  console.PollKey();
  console.PlayTone(argv[1]);
  const std::uint64_t stopAt = PassesFor(stopMillis);
  const std::uint64_t endAt = PassesFor(runMillis);
  while (console.Passes() < endAt && !console.QuitRequested()) {
    console.PollKey();
    if (stopMillis > 0 && console.Passes() == stopAt) console.ResetSound();
  }
  console.EndProgram();
  return 0;
}
