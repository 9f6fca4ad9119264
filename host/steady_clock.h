#pragma once

#include <cstdint>

#include "host/host_loop.h"

namespace snirkel {

// Real time for pacing: nanoseconds on a clock that never jumps.
std::int64_t SteadyNanos();

// The host loop's clock on every real host.
class SteadyClock : public HostClock {
 public:
  std::int64_t Nanos() override { return SteadyNanos(); }
};

}  // namespace snirkel
