#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

namespace snirkel {

// One picture of an animation: a rectangle of the screen that changed, in screen pixels,
// and how long it shows before the next one.
struct GifFrame {
  int x = 0, y = 0, width = 0, height = 0;
  // width * height colour indices (0-15) row by row; kGifUnchanged lets the picture before
  // show through.
  std::vector<std::uint8_t> pixels;
  int delayCentis = 0;
};

inline constexpr std::uint8_t kGifUnchanged = 16;
// A GIF frame's delay is a 16-bit count of centiseconds.
inline constexpr int kGifLongestDelay = 65535;

// Writes an animated GIF of a `width` x `height` 16-colour screen, frame by frame as they
// come, each `scale` times its size (nearest neighbour); it loops for ever. The first
// frame should cover the whole screen.
class AnimatedGif {
 public:
  AnimatedGif(int width, int height, int scale);
  ~AnimatedGif();
  AnimatedGif(const AnimatedGif&) = delete;
  AnimatedGif& operator=(const AnimatedGif&) = delete;

  // False once anything failed; the reason is kept for Finish.
  bool Add(const GifFrame& frame);
  // The whole file; false with a reason.
  bool Finish(std::string& gif, std::string& error);

 private:
  bool Fail(int code);

  int scale_;
  std::string bytes_;
  ::GifFileType* file_ = nullptr;
  std::string error_;
  std::vector<std::uint8_t> row_;
};

}  // namespace snirkel
