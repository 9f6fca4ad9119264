// Any music string: the player ends, and every piece it gives is finite and audible or silent.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "machine/music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  snirkel::MusicPlayer player;
  const snirkel::Tune tune =
      player.Play(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const snirkel::ToneSegment& segment : tune) {
    if (!std::isfinite(segment.frequency) || !std::isfinite(segment.seconds) ||
        segment.frequency < 0 || segment.frequency > 20000 || segment.seconds <= 0 ||
        segment.seconds > 60) {
      std::abort();
    }
  }
  return 0;
}
