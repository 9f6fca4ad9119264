// Plays one music string on the real machine's speaker and keeps time, so that a test can
// record it through SDL's disk audio driver and measure the tone.
// Usage: snirkel_tone_probe MUSIC STOP_MS RUN_MS   (STOP_MS 0: let the tune play out)
// A stop is said on stdout with the time it really came after the tone began: on a busy
// machine the sleep can run long, and the recording with it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "host/desktop/desktop_host.h"
#include "machine/console.h"

namespace {

void SleepUntil(std::chrono::steady_clock::time_point start, long millis) {
  std::this_thread::sleep_until(start + std::chrono::milliseconds(millis));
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
  std::unique_ptr<snirkel::DesktopHost> platform = snirkel::CreateDesktopHost({}, error);
  if (!platform) {
    std::fprintf(stderr, "snirkel_tone_probe: %s\n", error.c_str());
    return 1;
  }
  snirkel::Console console(*platform);
  const auto start = std::chrono::steady_clock::now();
  console.PlayTone(argv[1]);
  if (stopMillis > 0) {
    SleepUntil(start, stopMillis);
    console.ResetSound();
    const std::chrono::duration<double> after = std::chrono::steady_clock::now() - start;
    std::printf("stopped after %.4f s\n", after.count());
  }
  SleepUntil(start, runMillis);
  console.EndProgram();
  return 0;
}
