// Any key event: the mapping gives an empty key, one byte, or byte 0 and a scan code, and
// typed text gives at most one key per byte of it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/desktop/key_map.h"

namespace {
void CheckKey(const snirkel::KeyText& key) {
  if (key.length > 2) std::abort();
  if (key.length == 2 && key.bytes[0] != 0) std::abort();
  if (key.length == 1 && key.bytes[0] == 0) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 6) {
    SDL_Keycode code;
    Uint16 modifiers;
    std::memcpy(&code, data, sizeof code);
    std::memcpy(&modifiers, data + 4, sizeof modifiers);
    CheckKey(snirkel::KeyFromKeyDown(code, modifiers));
    snirkel::WindowKeyFor(code, modifiers);
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto keys = snirkel::KeysFromText(text);
  if (keys.size() > size) std::abort();
  for (const snirkel::KeyText& key : keys) CheckKey(key);
  return 0;
}
