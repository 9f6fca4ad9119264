/*
 * Opens the window at the largest whole scale that fits the desktop and paints the game's palette
 * pixels into its surface. Each Present first asks SDL for the current surface and works out
 * scale, origin and colours anew if it has changed, then draws either the dirty rectangle or the
 * whole picture and sends just that part to the display. The whole_ flag links the steps: a new
 * surface, Invalidate or a failed lock sets it, and it is cleared only after a full picture has
 * been sent.
 */
#include "console/sdl/window_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr int kAssumedRefreshRate = 60;

// Expects values already mapped for the surface's format and keeps the low bytesPerPixel bytes of
// each.
void StoreRow(const Uint32* values, int count, Uint8* out, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 4:
      std::memcpy(out, values, static_cast<std::size_t>(count) * 4);
      break;
    case 3:
      for (int i = 0; i < count; ++i, out += 3) {
        const Uint32 v = values[i];
        // The value 0x112233 must lie in memory as 33 22 11 on a little-endian machine and as 11
        // 22 33 on a big-endian one.
        const int low = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0 : 2;
        out[low] = static_cast<Uint8>(v);
        out[1] = static_cast<Uint8>(v >> 8);
        out[2 - low] = static_cast<Uint8>(v >> 16);
      }
      break;
    case 2:
      for (int i = 0; i < count; ++i) {
        // Narrowed before the copy, so the right two bytes are taken on either byte order.
        const auto v = static_cast<Uint16>(values[i]);
        std::memcpy(out + 2 * i, &v, 2);
      }
      break;
    default:
      for (int i = 0; i < count; ++i) out[i] = static_cast<Uint8>(values[i]);
      break;
  }
}

}  // namespace

std::unique_ptr<WindowView> WindowView::Open(std::string& error) {
  // The window surface is drawn by hand. Through a renderer SDL would draw it with
  // OpenGL, which without a GPU (Mesa's llvmpipe) costs a quarter of a core or more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Left to itself, SDL falls back on a driver that draws nowhere; only someone who asks
  // for a driver by name gets that.
  const bool driverChosen = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
  if (!driverChosen && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display to open a window on (cannot connect to DISPLAY or WAYLAND_DISPLAY)";
    return nullptr;
  }
  // From here `view` owns the video subsystem, so the early return below needs no
  // SDL_QuitSubSystem of its own: the destructor calls it.
  auto view = std::make_unique<WindowView>(Key{});
  SDL_Rect usable{0, 0, Screen::kWidth, Screen::kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, Screen::kWidth, Screen::kHeight};
  // A desktop 3.5 pictures wide and 2.9 high gives 2; one smaller than the picture still gives 1.
  int scale = std::max(1, std::min(usable.w / Screen::kWidth, usable.h / Screen::kHeight));
  // Undefined, not centred: with no window manager the window then opens at 0,0.
  view->window_ = SDL_CreateWindow("Snirkel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   Screen::kWidth * scale, Screen::kHeight * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (view->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // The frame must fit on the desktop too, once the window manager has said how large it is.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(view->window_, &top, &left, &bottom, &right) == 0) {
    const int fitting = std::max(1, std::min((usable.w - left - right) / Screen::kWidth,
                                             (usable.h - top - bottom) / Screen::kHeight));
    if (fitting < scale) {
      scale = fitting;
      SDL_SetWindowSize(view->window_, Screen::kWidth * scale, Screen::kHeight * scale);
    }
  }
  // On a smaller desktop no minimum is set, so the window can still be shrunk to fit.
  if (usable.w >= Screen::kWidth && usable.h >= Screen::kHeight) {
    SDL_SetWindowMinimumSize(view->window_, Screen::kWidth, Screen::kHeight);
  }
  return view;
}

WindowView::~WindowView() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::int64_t WindowView::FrameNanos() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // SDL gives a refresh rate of 0 when it does not know it; the assumed 60 then makes 16,666,666
  // ns.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return kNanosPerSecond / mode.refresh_rate;
  }
  return kNanosPerSecond / kAssumedRefreshRate;
}

bool WindowView::PrepareSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  // The size is compared too, since a new surface can come back at the old one's address.
  if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
    // A new surface after a resize: scale from its real size, which on a HiDPI display
    // is larger than the window's size in points.
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    scale_ =
        std::max(1, std::min(surfaceWidth_ / Screen::kWidth, surfaceHeight_ / Screen::kHeight));
    // Negative when the surface is smaller than the picture, which DrawRows and Present clip.
    originX_ = (surfaceWidth_ - Screen::kWidth * scale_) / 2;
    originY_ = (surfaceHeight_ - Screen::kHeight * scale_) / 2;
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      colours_[i] =
          SDL_MapRGB(surface->format, kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b);
    }
    whole_ = true;
  }
  return true;
}

void WindowView::DrawRows(const Screen& screen, int x1, int y1, int x2, int y2) {
  // Clipped to the surface, which is smaller than the picture only if the window is.
  const int left = std::max(0, originX_ + x1 * scale_);
  // x2 is inclusive, hence the + 1.
  const int right = std::min(surfaceWidth_, originX_ + (x2 + 1) * scale_);
  if (left >= right) return;
  const int bytesPerPixel = surface_->format->BytesPerPixel;
  row_.resize(static_cast<std::size_t>(right - left));
  const std::uint8_t* pixels = screen.Pixels();
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* source = pixels + y * Screen::kWidth;
    for (int x = left; x < right; ++x) {
      // With originX_ 10 and scale_ 3, columns 10 to 12 show pixel 0 and column 13 shows pixel 1.
      row_[static_cast<std::size_t>(x - left)] = colours_[source[(x - originX_) / scale_]];
    }
    for (int copy = 0; copy < scale_; ++copy) {
      const int outY = originY_ + y * scale_ + copy;
      if (outY < 0 || outY >= surfaceHeight_) continue;
      auto* out =
          static_cast<Uint8*>(surface_->pixels) + outY * surface_->pitch + left * bytesPerPixel;
      StoreRow(row_.data(), right - left, out, bytesPerPixel);
    }
  }
}

void WindowView::Present(Screen& screen) {
  // Left before TakeDirty, so the changes stay recorded for the next call.
  if (!PrepareSurface()) return;
  const DirtyRect dirty = screen.TakeDirty();
  if (!whole_ && dirty.Empty()) return;
  const bool locked = SDL_MUSTLOCK(surface_);
  if (locked && SDL_LockSurface(surface_) != 0) {
    // The dirty rectangle has already been taken, so only a full redraw can bring those changes
    // back.
    whole_ = true;
    return;
  }
  if (whole_) {
    // Clears the margins round the picture, which DrawRows never touches.
    SDL_FillRect(surface_, nullptr, colours_[0]);
    DrawRows(screen, 0, 0, Screen::kWidth - 1, Screen::kHeight - 1);
  } else {
    DrawRows(screen, dirty.x1, dirty.y1, dirty.x2, dirty.y2);
  }
  if (locked) SDL_UnlockSurface(surface_);
  if (whole_) {
    SDL_UpdateWindowSurface(window_);
    whole_ = false;
    return;
  }
  // The same clipping as in DrawRows, so the rectangle sent covers just the pixels drawn and stays
  // inside the surface.
  const int left = std::max(0, originX_ + dirty.x1 * scale_);
  const int top = std::max(0, originY_ + dirty.y1 * scale_);
  const int right = std::min(surfaceWidth_, originX_ + (dirty.x2 + 1) * scale_);
  const int bottom = std::min(surfaceHeight_, originY_ + (dirty.y2 + 1) * scale_);
  if (left >= right || top >= bottom) return;
  const SDL_Rect changed{left, top, right - left, bottom - top};
  SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
}

}  // namespace snirkel
