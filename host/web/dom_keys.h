#pragma once

#include <string_view>

#include "machine/input.h"

namespace snirkel {

// The modifier keys held with a browser key press.
struct DomModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The key a browser key press gives the game, from the event's `key` value: the desktop's
// key texts, ordinary characters as their code page 437 byte. Empty for keys a PC keyboard
// gives nothing for (Shift alone, a character code page 437 lacks, ...).
KeyText KeyFromDomKey(std::string_view key, DomModifiers modifiers);

}  // namespace snirkel
