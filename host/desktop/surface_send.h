#pragma once

#include <SDL.h>

#include <memory>

namespace snirkel {

// Puts parts of a window's SDL surface on the display. On X11 (POSIX) it sends the rows
// itself and does not wait for the server: SDL's own update ends in a round trip (XSync)
// that wakes the program a second time for every picture. Elsewhere, or for a surface it
// cannot describe to the server, SDL's own update.
class SurfaceSend {
 public:
  explicit SurfaceSend(SDL_Window* window);
  ~SurfaceSend();
  SurfaceSend(const SurfaceSend&) = delete;
  SurfaceSend& operator=(const SurfaceSend&) = delete;

  // `surface` is the window's, as SDL_GetWindowSurface gave it just before.
  void All(SDL_Surface* surface);
  void Rects(SDL_Surface* surface, const SDL_Rect* rects, int count);

 private:
  struct X11;
  // The rows sent without SDL; false when they must go through SDL.
  bool Put(SDL_Surface* surface, const SDL_Rect* rects, int count);

  SDL_Window* window_;
  std::unique_ptr<X11> x11_;
};

}  // namespace snirkel
