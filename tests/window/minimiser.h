#pragma once

#include <string>

#include "tests/window/x_client.h"

struct _XDisplay;

namespace snirkel::testing {

// Minimises and restores a window the way a desktop's window manager does (ICCCM and EWMH).
// The tests' displays run no window manager, or evilwm, which has no minimise.
class Minimiser {
 public:
  explicit Minimiser(const std::string& displayName);
  ~Minimiser();
  Minimiser(const Minimiser&) = delete;
  Minimiser& operator=(const Minimiser&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // Taken off the screen and marked iconic, as a minimise button does.
  void Minimise(WindowId window);
  void Restore(WindowId window);

 private:
  void SetIconic(WindowId window, bool iconic);

  _XDisplay* display_ = nullptr;
};

}  // namespace snirkel::testing
