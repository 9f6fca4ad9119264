#pragma once

#include <cstdint>

#include "machine/service_stop.h"

namespace snirkel {

// Game numbers are 32-bit; like the original's integers they stop with "Overflow"
// rather than wrap.
inline void Add(std::int32_t& field, std::int32_t delta) {
  if (__builtin_add_overflow(field, delta, &field)) {
    throw ServiceStop("Overflow", location::kArithmetic);
  }
}

}  // namespace snirkel
