#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/screen.h"

namespace snirkel::testing {

// An animated GIF as giflib's reader sees it: the frames as stored, and what they compose
// to, in colours.
struct GifMovie {
  struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    int delayCentis = 0;
    // -1 when the frame has none.
    int transparent = -1;
    std::vector<std::uint8_t> pixels;
  };
  int width = 0;
  int height = 0;
  std::vector<Rgb> palette;
  bool loops = false;
  std::vector<Frame> frames;

  // The picture after the first `count` frames, each drawn over the one before (every frame
  // is left in place), row by row.
  std::vector<Rgb> Composed(std::size_t count) const;
};

// Nothing, with the reason in `error`, when the file is missing or no GIF.
std::optional<GifMovie> ReadGif(const std::string& path, std::string& error);

}  // namespace snirkel::testing
