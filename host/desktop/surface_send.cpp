#include "host/desktop/surface_send.h"

#include <SDL_syswm.h>

#include <memory>
#include <type_traits>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(__unix__)
#define SNIRKEL_SEND_X11 1
#endif

namespace snirkel {

#if SNIRKEL_SEND_X11

// Xlib's own calls, taken from the library SDL has loaded (no link of our own, and
// nothing on hosts without X), on SDL's connection and window.
struct SurfaceSend::X11 {
  decltype(&XInitImage) initImage = nullptr;
  decltype(&XPutImage) putImage = nullptr;
  decltype(&XEventsQueued) eventsQueued = nullptr;
  decltype(&XCreateGC) createGc = nullptr;
  decltype(&XFreeGC) freeGc = nullptr;
  decltype(&XGetWindowAttributes) windowAttributes = nullptr;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  // The surface as the server is told it, laid out as SDL's own image of it.
  XImage image{};
  const SDL_Surface* described = nullptr;
  void* pixels = nullptr;

  static std::unique_ptr<X11> Open(SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    void* library = SDL_LoadObject("libX11.so.6");
    if (library == nullptr) return nullptr;
    auto x11 = std::make_unique<X11>();
    const auto load = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
          SDL_LoadFunction(library, name));
      return function != nullptr;
    };
    if (!load(x11->initImage, "XInitImage") || !load(x11->putImage, "XPutImage") ||
        !load(x11->eventsQueued, "XEventsQueued") || !load(x11->createGc, "XCreateGC") ||
        !load(x11->freeGc, "XFreeGC") || !load(x11->windowAttributes, "XGetWindowAttributes")) {
      return nullptr;
    }
    x11->display = info.info.x11.display;
    x11->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (x11->windowAttributes(x11->display, x11->window, &attributes) == 0) return nullptr;
    x11->depth = attributes.depth;
    XGCValues values{};
    values.graphics_exposures = False;
    x11->gc = x11->createGc(x11->display, x11->window, GCGraphicsExposures, &values);
    if (x11->gc == nullptr) return nullptr;
    return x11;
  }

  ~X11() {
    if (gc != nullptr) freeGc(display, gc);
  }

  // The image that lays out `surface` for the server; false when it cannot be told.
  bool Describe(const SDL_Surface* surface) {
    if (surface == described && surface->pixels == pixels && surface->w == image.width &&
        surface->h == image.height && surface->pitch == image.bytes_per_line) {
      return true;
    }
    described = nullptr;
    const SDL_PixelFormat* format = surface->format;
    image = XImage{};
    image.width = surface->w;
    image.height = surface->h;
    image.format = ZPixmap;
    image.data = static_cast<char*>(surface->pixels);
    // SDL writes the pixels in the host's order, and tells its own image so.
    image.byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = surface->pitch;
    image.bits_per_pixel = format->BytesPerPixel * 8;
    image.red_mask = format->Rmask;
    image.green_mask = format->Gmask;
    image.blue_mask = format->Bmask;
    if (initImage(&image) == 0) return false;
    described = surface;
    pixels = surface->pixels;
    return true;
  }
};

SurfaceSend::SurfaceSend(SDL_Window* window) : window_(window), x11_(X11::Open(window)) {}

bool SurfaceSend::Put(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  if (!x11_ || !x11_->Describe(surface)) return false;
  const SDL_Rect all{0, 0, surface->w, surface->h};
  if (rects == nullptr) {
    rects = &all;
    count = 1;
  }
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    x11_->putImage(x11_->display, x11_->window, x11_->gc, &x11_->image, r.x, r.y, r.x, r.y,
                   static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  }
  // Sent now, and whatever the server had said before taken in where a look finds it
  // without a system call (the socket may have been read while writing to it).
  x11_->eventsQueued(x11_->display, QueuedAfterFlush);
  return true;
}

#else

struct SurfaceSend::X11 {};

SurfaceSend::SurfaceSend(SDL_Window* window) : window_(window) {}

bool SurfaceSend::Put(SDL_Surface*, const SDL_Rect*, int) {
  return false;
}

#endif

SurfaceSend::~SurfaceSend() = default;

void SurfaceSend::All(SDL_Surface* surface) {
  if (!Put(surface, nullptr, 0)) SDL_UpdateWindowSurface(window_);
}

void SurfaceSend::Rects(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  if (count > 0 && !Put(surface, rects, count)) SDL_UpdateWindowSurfaceRects(window_, rects, count);
}

}  // namespace snirkel
