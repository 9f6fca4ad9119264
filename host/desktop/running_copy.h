#pragma once

namespace snirkel {

// Brings the window of a copy of the program that already runs to the front, as a second
// start of a Windows program does. False when there is none or it cannot be; always false
// on Linux, where the window manager decides what comes to the front.
bool BringRunningCopyForward();

}  // namespace snirkel
