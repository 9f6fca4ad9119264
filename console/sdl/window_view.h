#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/screen.h"

namespace snirkel {

// The window that shows the screen memory: integer-scaled with nearest neighbour, centred
// on black, drawn by hand into the window surface so that only changed rows are sent.
class WindowView {
 public:
  // Gives nullptr and a one-line reason when no window can be opened.
  static std::unique_ptr<WindowView> Open(std::string& error);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Puts the changed part of `screen` on the display, or all of it after Invalidate.
  void Present(Screen& screen);
  // The window was resized, exposed or moved to another display.
  void Invalidate() { whole_ = true; }
  // Nothing shown yet, or what is shown was lost.
  bool Invalid() const { return whole_; }
  SDL_Window* Window() const { return window_; }
  // Nanoseconds between two frames of the display the window is on.
  std::int64_t FrameNanos() const;

 private:
  struct Key {};

 public:
  explicit WindowView(Key) {}

 private:
  bool PrepareSurface();
  void DrawRows(const Screen& screen, int x1, int y1, int x2, int y2);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int scale_ = 1;
  int originX_ = 0;
  int originY_ = 0;
  bool whole_ = true;
  std::array<Uint32, 16> colours_{};
  std::vector<Uint32> row_;
};

}  // namespace snirkel
