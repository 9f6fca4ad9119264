/*
 * Rewrites a window's WM_STATE and _NET_WM_STATE properties and maps or unmaps it, over an X
 * connection of its own. Minimise and Restore share SetIconic, which reads the window's state
 * atoms, changes only the hidden one and writes the list back. Connected() must be true before
 * either is called.
 */
#include "tests/window/minimiser.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace snirkel::testing {
namespace {

std::vector<Atom> AtomList(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands back format 32 items as longs, the size of an Atom, so the cast holds on 64-bit
    // too.
    if (format == 32) {
      const auto* values = reinterpret_cast<const Atom*>(data);
      atoms.assign(values, values + count);
    }
    XFree(data);
  }
  return atoms;
}

}  // namespace

Minimiser::Minimiser(const std::string& displayName) {
  display_ = XOpenDisplay(displayName.c_str());
}

Minimiser::~Minimiser() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void Minimiser::SetIconic(WindowId window, bool iconic) {
  const Atom wmState = XInternAtom(display_, "WM_STATE", False);
  // WM_STATE is a pair: the state and the icon window, here none.
  const long state[] = {iconic ? IconicState : NormalState, None};
  XChangeProperty(display_, window, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state), 2);
  const Atom netState = XInternAtom(display_, "_NET_WM_STATE", False);
  const Atom hidden = XInternAtom(display_, "_NET_WM_STATE_HIDDEN", False);
  std::vector<Atom> atoms;
  // Dropped first, then added if iconic: minimising twice lists it once, and other states survive.
  for (Atom atom : AtomList(display_, window, netState)) {
    if (atom != hidden) atoms.push_back(atom);
  }
  if (iconic) atoms.push_back(hidden);
  XChangeProperty(display_, window, netState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
}

void Minimiser::Minimise(WindowId window) {
  SetIconic(window, true);
  XUnmapWindow(display_, window);
  // Returns once the server has handled the requests, not merely queued them.
  XSync(display_, False);
}

void Minimiser::Restore(WindowId window) {
  XMapWindow(display_, window);
  SetIconic(window, false);
  XSync(display_, False);
}

}  // namespace snirkel::testing
