#include "host/desktop/window_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/desktop/display_loss.h"

namespace snirkel {
namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr int kAssumedRefreshRate = 60;

void StoreRow(const Uint32* values, int count, Uint8* out, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 4:
      std::memcpy(out, values, static_cast<std::size_t>(count) * 4);
      break;
    case 3:
      for (int i = 0; i < count; ++i, out += 3) {
        const Uint32 v = values[i];
        const int low = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0 : 2;
        out[low] = static_cast<Uint8>(v);
        out[1] = static_cast<Uint8>(v >> 8);
        out[2 - low] = static_cast<Uint8>(v >> 16);
      }
      break;
    case 2:
      for (int i = 0; i < count; ++i) {
        const auto v = static_cast<Uint16>(values[i]);
        std::memcpy(out + 2 * i, &v, 2);
      }
      break;
    default:
      for (int i = 0; i < count; ++i) out[i] = static_cast<Uint8>(values[i]);
      break;
  }
}

// The largest whole scale at which the picture fits in `area`.
int FittingScale(const SDL_Rect& area) {
  return std::max(1, std::min(area.w / Screen::kWidth, area.h / Screen::kHeight));
}

}  // namespace

PictureSize SizeToFit(int scale, int width, int height) {
  const int whole = std::min({scale, width / Screen::kWidth, height / Screen::kHeight});
  if (whole >= 1) return {Screen::kWidth * whole, Screen::kHeight * whole};
  // Below scale 1, as large as fits and the same shape, to the pixel.
  const int shrunk = std::max(1, std::min(width, height * Screen::kWidth / Screen::kHeight));
  return {shrunk, std::max(1, shrunk * Screen::kHeight / Screen::kWidth)};
}

namespace {

constexpr int kAnyScale = 1 << 16;

struct Placing {
  PictureSize size{Screen::kWidth, Screen::kHeight};
  int x = SDL_WINDOWPOS_UNDEFINED;
  int y = SDL_WINDOWPOS_UNDEFINED;
  SDL_Rect usable{0, 0, Screen::kWidth, Screen::kHeight};
};

// The remembered place where its middle is still on a display, at a scale that fits there;
// otherwise the first display at the largest scale that fits.
Placing Place(const std::optional<WindowPlace>& remembered) {
  Placing placing;
  if (SDL_GetDisplayUsableBounds(0, &placing.usable) != 0) {
    placing.usable = {0, 0, Screen::kWidth, Screen::kHeight};
  }
  placing.size = SizeToFit(kAnyScale, placing.usable.w, placing.usable.h);
  if (!remembered) return placing;
  const SDL_Point middle{remembered->x + Screen::kWidth * remembered->scale / 2,
                         remembered->y + Screen::kHeight * remembered->scale / 2};
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || !SDL_PointInRect(&middle, &usable)) {
      continue;
    }
    placing.usable = usable;
    placing.size = SizeToFit(remembered->scale, usable.w, usable.h);
    placing.x = remembered->x;
    placing.y = remembered->y;
    return placing;
  }
  placing.size = SizeToFit(remembered->scale, placing.usable.w, placing.usable.h);
  return placing;
}

}  // namespace

std::unique_ptr<WindowView> WindowView::Open(const std::optional<WindowPlace>& remembered,
                                             std::string& error) {
  // The window surface is drawn by hand. Through a renderer SDL would draw it with
  // OpenGL, which without a GPU (Mesa's llvmpipe) costs a quarter of a core or more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // On X11 SDL would take a DirectColor visual where there is one and fill its colour map
  // with a ramp that is off by a few levels at 16 bits a pixel; a TrueColor visual shows
  // every colour as exactly as the display's bits allow, at 8 bits a pixel too.
  SDL_setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 0);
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
  // SDL's Wayland driver has no window surface of its own: there it is a renderer's or none.
  if (driver == "wayland") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
  OnDisplayLoss(nullptr);
  auto view = std::make_unique<WindowView>(Key{});
  const Placing placing = Place(remembered);
  const SDL_Rect usable = placing.usable;
  // Left to SDL (the middle of the display) or to the window manager, unless remembered.
  view->window_ =
      SDL_CreateWindow("Snirkel", placing.x, placing.y, placing.size.width, placing.size.height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (view->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // A Wayland client is never told where its window is: the place remembered stays, or
  // else the middle of the display, so that the next run on X does not open at a corner.
  if (driver == "wayland") {
    view->untold_ = placing.x != SDL_WINDOWPOS_UNDEFINED
                        ? SDL_Point{placing.x, placing.y}
                        : SDL_Point{usable.x + (usable.w - placing.size.width) / 2,
                                    usable.y + (usable.h - placing.size.height) / 2};
  }
  // The frame must fit on the desktop too, once the window manager has said how large it is.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(view->window_, &top, &left, &bottom, &right) == 0) {
    const PictureSize fitting =
        SizeToFit(kAnyScale, usable.w - left - right, usable.h - top - bottom);
    if (fitting.width < placing.size.width) {
      SDL_SetWindowSize(view->window_, fitting.width, fitting.height);
    }
  }
  if (usable.w >= Screen::kWidth && usable.h >= Screen::kHeight) {
    SDL_SetWindowMinimumSize(view->window_, Screen::kWidth, Screen::kHeight);
  }
  // A display that would take the picture but show nothing, or other colours (a colour
  // map SDL does not fill), must not have a game played on it unseen.
  const SDL_Surface* surface = SDL_GetWindowSurface(view->window_);
  if (surface == nullptr || SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
    const std::string reason = surface == nullptr ? SDL_GetError() : "a colour map";
    error = "the display cannot show the game: its pixels are not ones SDL can draw (" + reason +
            "); one of 16 or 24 bits a pixel can";
    return nullptr;
  }
  view->send_ = std::make_unique<SurfaceSend>(view->window_);
  return view;
}

WindowView::~WindowView() {
  OnDisplayLoss(nullptr);
  send_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::int64_t WindowView::FrameNanos() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return kNanosPerSecond / mode.refresh_rate;
  }
  return kNanosPerSecond / kAssumedRefreshRate;
}

bool WindowView::ToggleFullscreen(std::string& error) {
  if (!fullscreen_) windowed_ = WindowedPlace();
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    error = SDL_GetError();
    return false;
  }
  fullscreen_ = !fullscreen_;
  whole_ = true;
  return true;
}

WindowPlace WindowView::WindowedPlace() const {
  if (fullscreen_) return windowed_;
  WindowPlace place;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (untold_) {
    place.x = untold_->x;
    place.y = untold_->y;
  } else {
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    // An X window manager puts the frame where the window is asked to open; Windows puts
    // the window's inside there, and a place saved as the frame's would creep up by it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool framePlaced = driver != nullptr && std::string_view(driver) == "x11";
    int top = 0, left = 0;
    if (framePlaced && SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
      place.x -= left;
      place.y -= top;
    }
  }
  place.scale = FittingScale({0, 0, width, height});
  return place;
}

bool WindowView::PrepareSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
    // A new surface after a resize: scale from its real size, which on a HiDPI display
    // is larger than the window's size in points.
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    picture_ = SizeToFit(kAnyScale, surfaceWidth_, surfaceHeight_);
    scale_ = picture_.width / Screen::kWidth;  // 0: below scale 1
    originX_ = (surfaceWidth_ - picture_.width) / 2;
    originY_ = (surfaceHeight_ - picture_.height) / 2;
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
  const int right = std::min(surfaceWidth_, originX_ + (x2 + 1) * scale_);
  if (left >= right) return;
  const int bytesPerPixel = surface_->format->BytesPerPixel;
  row_.resize(static_cast<std::size_t>(right - left));
  const std::uint8_t* pixels = screen.Pixels();
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* source = pixels + y * Screen::kWidth;
    for (int x = left; x < right; ++x) {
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

void WindowView::DrawShrunk(const Screen& screen) {
  const int bytesPerPixel = surface_->format->BytesPerPixel;
  row_.resize(static_cast<std::size_t>(picture_.width));
  const std::uint8_t* pixels = screen.Pixels();
  for (int y = 0; y < picture_.height; ++y) {
    const std::uint8_t* source = pixels + y * Screen::kHeight / picture_.height * Screen::kWidth;
    for (int x = 0; x < picture_.width; ++x) {
      row_[static_cast<std::size_t>(x)] = colours_[source[x * Screen::kWidth / picture_.width]];
    }
    auto* out = static_cast<Uint8*>(surface_->pixels) + (originY_ + y) * surface_->pitch +
                originX_ * bytesPerPixel;
    StoreRow(row_.data(), picture_.width, out, bytesPerPixel);
  }
}

void WindowView::Present(Screen& screen) {
  if (!PrepareSurface()) return;
  const DirtyAreas dirty = screen.TakeDirty();
  if (!whole_ && dirty.Empty()) return;
  const bool locked = SDL_MUSTLOCK(surface_);
  if (locked && SDL_LockSurface(surface_) != 0) {
    whole_ = true;
    return;
  }
  if (scale_ == 0) {
    // Few pixels to send, and no row of the screen is a row of the picture: all of it.
    if (whole_) SDL_FillRect(surface_, nullptr, colours_[0]);
    DrawShrunk(screen);
    if (locked) SDL_UnlockSurface(surface_);
    send_->All(surface_);
    whole_ = false;
    return;
  }
  if (whole_) {
    SDL_FillRect(surface_, nullptr, colours_[0]);
    DrawRows(screen, 0, 0, Screen::kWidth - 1, Screen::kHeight - 1);
    shown_.TakeAll(screen);
    if (locked) SDL_UnlockSurface(surface_);
    send_->All(surface_);
    whole_ = false;
    return;
  }
  std::vector<SDL_Rect> changed;
  shown_.TakeChanges(screen, dirty, bands_);
  for (const DirtyRect& band : bands_) {
    DrawRows(screen, band.x1, band.y1, band.x2, band.y2);
    const int left = std::max(0, originX_ + band.x1 * scale_);
    const int top = std::max(0, originY_ + band.y1 * scale_);
    const int right = std::min(surfaceWidth_, originX_ + (band.x2 + 1) * scale_);
    const int bottom = std::min(surfaceHeight_, originY_ + (band.y2 + 1) * scale_);
    if (left < right && top < bottom) changed.push_back({left, top, right - left, bottom - top});
  }
  if (locked) SDL_UnlockSurface(surface_);
  send_->Rects(surface_, changed.data(), static_cast<int>(changed.size()));
}

}  // namespace snirkel
