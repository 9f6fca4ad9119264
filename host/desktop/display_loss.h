#pragma once

#include <functional>

namespace snirkel {

// When the display goes away (the X server or the Wayland compositor dies or drops the
// connection) the program ends at once with one line and exit code 1, after `lastWords`
// (nullptr: none) has saved what it can without the display. Takes effect once SDL's video
// runs.
void OnDisplayLoss(std::function<void()> lastWords);

}  // namespace snirkel
