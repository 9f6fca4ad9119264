#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// Where the GIF's bytes go as they are made, a piece at a time; false when they cannot.
using GifSink = std::function<bool(std::string_view bytes)>;

// Writes an animated GIF of a `width` x `height` 16-colour screen, frame by frame as they
// come, each `scale` times its size (nearest neighbour); it loops for ever. The first
// frame should cover the whole screen. The bytes go to `sink` as they are made, so a film
// of any length takes the same memory.
class AnimatedGif {
 public:
  AnimatedGif(int width, int height, int scale, GifSink sink);
  ~AnimatedGif();
  AnimatedGif(const AnimatedGif&) = delete;
  AnimatedGif& operator=(const AnimatedGif&) = delete;

  // False once anything failed; the reason is kept for Finish.
  bool Add(const GifFrame& frame);
  // The end of the file, and the bytes still waiting, to the sink; false with a reason.
  bool Finish(std::string& error);

 private:
  bool Fail(int code);
  friend int AppendGifBytes(::GifFileType* file, const unsigned char* data, int size);
  bool Append(std::string_view bytes);

  int scale_;
  GifSink sink_;
  // What waits to go to the sink: giflib hands over a few bytes at a time.
  std::string bytes_;
  ::GifFileType* file_ = nullptr;
  std::string error_;
  std::vector<std::uint8_t> row_;
};

}  // namespace snirkel
