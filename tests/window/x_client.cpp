#include "tests/window/x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "machine/screen.h"

namespace snirkel::testing {
namespace {

// A window that goes away while being read is an answer, not a reason to end the test run.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// One channel of a true-colour pixel: where it lies and how many bits it has.
struct Channel {
  int shift = 0;
  int bits = 0;
};

Channel ChannelOf(unsigned long mask) {
  Channel channel;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++channel.shift;
  }
  while ((mask & 1) != 0) {
    mask >>= 1;
    ++channel.bits;
  }
  return channel;
}

// A level as a channel of that many bits holds it; a colour map's channel (no mask) is
// taken whole.
int Cut(int level, Channel channel) {
  return channel.bits == 0 || channel.bits >= 8 ? level : level >> (8 - channel.bits);
}

// The colour the display shows, which for a visual with a colour map (DirectColor,
// PseudoColor) is what the map holds, not the pixel's bits.
int VgaIndex(const XColor& shown, Channel red, Channel green, Channel blue) {
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    const Rgb& c = kVgaPalette[i];
    if (Cut(shown.red >> 8, red) == Cut(c.r, red) &&
        Cut(shown.green >> 8, green) == Cut(c.g, green) &&
        Cut(shown.blue >> 8, blue) == Cut(c.b, blue)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Its title as Xlib's own WM_NAME has it, or else as the UTF-8 _NET_WM_NAME, the only one
// some programs set.
std::optional<std::string> TitleOf(Display* display, Window window) {
  std::optional<std::string> title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) title = name;
  if (name != nullptr) XFree(name);
  if (title) return title;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 8) {
    title = std::string(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return title;
}

// Top-level windows, and the ones a window manager has put inside its frames.
std::optional<Window> FindNamed(Display* display, Window parent, const std::string& title,
                                int depth = 2) {
  Window root = 0, unusedParent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &unusedParent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (TitleOf(display, children[i]) == title &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
    if (!found && depth > 1) found = FindNamed(display, children[i], title, depth - 1);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

XClient::XClient(const std::string& displayName) {
  XSetErrorHandler(&IgnoreErrors);
  display_ = XOpenDisplay(displayName.c_str());
}

XClient::~XClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<WindowId> XClient::WaitForWindow(const std::string& title,
                                               std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (auto window = FindNamed(display_, DefaultRootWindow(display_), title)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

std::optional<Picture> XClient::Capture(WindowId window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const Channel red = ChannelOf(image->red_mask);
  const Channel green = ChannelOf(image->green_mask);
  const Channel blue = ChannelOf(image->blue_mask);
  Picture picture{attributes.width, attributes.height, {}};
  picture.colours.resize(static_cast<std::size_t>(picture.width * picture.height));
  // A picture holds a handful of pixel values, mostly in runs: each is asked of the server
  // once, and a sanitizer build reads a window in a fraction of a step.
  std::vector<std::pair<unsigned long, int>> known;
  unsigned long lastPixel = 0;
  int lastIndex = -1;
  // 32 bits a pixel in this machine's byte order are read straight from the rows.
  const bool direct =
      image->bits_per_pixel == 32 &&
      image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  // Bits of a pixel that are no channel's (a compositor's alpha) say nothing of its colour,
  // and the server refuses to look up a pixel with them set.
  const unsigned long channelBits = image->red_mask | image->green_mask | image->blue_mask;
  const unsigned long colourBits = channelBits != 0 ? channelBits : ~0UL;
  std::size_t i = 0;
  for (int y = 0; y < picture.height; ++y) {
    const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < picture.width; ++x, ++i) {
      std::uint32_t word = 0;
      if (direct) std::memcpy(&word, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof word);
      const unsigned long pixel = (direct ? word : XGetPixel(image, x, y)) & colourBits;
      if (known.empty() || pixel != lastPixel) {
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const auto& entry) { return entry.first == pixel; });
        if (found != known.end()) {
          lastIndex = found->second;
        } else {
          XColor shown{};
          shown.pixel = pixel;
          XQueryColor(display_, attributes.colormap, &shown);
          lastIndex = VgaIndex(shown, red, green, blue);
          known.emplace_back(pixel, lastIndex);
        }
        lastPixel = pixel;
      }
      picture.colours[i] = lastIndex;
    }
  }
  XDestroyImage(image);
  return picture;
}

void XClient::RequestClose(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

std::optional<Geometry> XClient::Where(WindowId window) {
  XWindowAttributes attributes;
  Window child = 0;
  Geometry geometry;
  if (!XGetWindowAttributes(display_, window, &attributes) ||
      !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &geometry.x,
                             &geometry.y, &child)) {
    return std::nullopt;
  }
  geometry.width = attributes.width;
  geometry.height = attributes.height;
  return geometry;
}

void XClient::Focus(WindowId window) {
  XSetInputFocus(display_, window != 0 ? window : DefaultRootWindow(display_), RevertToParent,
                 CurrentTime);
  XSync(display_, False);
}

bool XClient::WaitForWindowManager(std::chrono::milliseconds timeout) {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool announced =
        XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        count > 0;
    if (data != nullptr) XFree(data);
    if (announced) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace snirkel::testing
