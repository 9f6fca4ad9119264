#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/surface_send.h"
#include "host/desktop/window_state.h"
#include "host/shown_screen.h"
#include "machine/screen.h"

namespace snirkel {

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The picture's size in `width` x `height`: at `scale`, or at the largest whole scale below
// it that fits; where not even scale 1 fits, as large as fits at the screen's shape.
PictureSize SizeToFit(int scale, int width, int height);

// The window that shows the screen memory: integer-scaled with nearest neighbour (below
// scale 1 on a display too small for the picture), centred on black, drawn by hand into
// the window surface so that only changed rows are sent.
class WindowView {
 public:
  // Gives nullptr and a one-line reason when no window can be opened. A remembered place
  // is taken as far as it fits on today's displays.
  static std::unique_ptr<WindowView> Open(const std::optional<WindowPlace>& remembered,
                                          std::string& error);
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
  // Borderless fullscreen on the window's desktop, never a change of video mode; the
  // picture stays integer-scaled and centred on black. False with a reason.
  bool ToggleFullscreen(std::string& error);
  // The window's place when not fullscreen: its whole scale and its position.
  WindowPlace WindowedPlace() const;

 private:
  struct Key {};

 public:
  explicit WindowView(Key) {}

 private:
  bool PrepareSurface();
  void DrawRows(const Screen& screen, int x1, int y1, int x2, int y2);
  // The whole picture below scale 1.
  void DrawShrunk(const Screen& screen);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<SurfaceSend> send_;
  SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  PictureSize picture_;
  // 0 below scale 1.
  int scale_ = 1;
  int originX_ = 0;
  int originY_ = 0;
  bool whole_ = true;
  bool fullscreen_ = false;
  WindowPlace windowed_;
  // Where the window is taken to be when the display never says.
  std::optional<SDL_Point> untold_;
  std::array<Uint32, 16> colours_{};
  std::vector<Uint32> row_;
  // The screen as last put on the window.
  ShownScreen shown_;
  std::vector<DirtyRect> bands_;
};

}  // namespace snirkel
