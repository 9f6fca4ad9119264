#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/picture.h"

struct _XDisplay;

namespace snirkel::testing {

// An X window's id; Xlib itself stays out of the tests' headers, its macros with it.
using WindowId = unsigned long;

struct Geometry {
  int x = 0;  // of the window's inside, on the root window
  int y = 0;
  int width = 0;
  int height = 0;
};

// What the test sees of the X server: windows by name, their pixels, the close button.
class XClient {
 public:
  explicit XClient(const std::string& displayName);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // The mapped top-level window of that title, once there is one.
  std::optional<WindowId> WaitForWindow(const std::string& title,
                                        std::chrono::milliseconds timeout);
  // The window's pixels as VGA colour indices, -1 where a pixel is no VGA colour; nothing
  // if the window cannot be read (gone, or partly off the screen). A pixel's colour is the
  // one the display shows (through its colour map where it has one); on a display of fewer
  // bits a channel, a VGA colour is its channels cut to those bits.
  std::optional<Picture> Capture(WindowId window);
  // What a window manager sends when the user closes the window.
  void RequestClose(WindowId window);
  std::optional<Geometry> Where(WindowId window);
  // Gives the keyboard focus to the window, or with 0 to the root window, as a click
  // elsewhere on the desktop does.
  void Focus(WindowId window);
  // Once a window manager has announced itself on the root window (EWMH).
  bool WaitForWindowManager(std::chrono::milliseconds timeout);

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace snirkel::testing
