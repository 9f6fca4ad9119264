#pragma once

// Debian's emscripten ships a libc++ older than its compiler: fill in the few C++20 library
// pieces the shared code uses, from the compiler's builtins. Forced into every browser
// build unit; a newer libc++ makes it a no-op.
#include <bit>
#include <type_traits>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
                is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
