#pragma once

// The tones of a recording of a sink's monitor: each run of sound between silences, timed
// by the recording and measured as a listener hears it.

#include <cstddef>
#include <optional>
#include <vector>

#include "tests/sound/monitor_recorder.h"
#include "tests/support/tone_measure.h"

namespace snirkel::testing {

struct HeardTone {
  SteadyTime onset;                 // its first sound
  std::size_t first = 0, last = 0;  // samples of the recording that sound
  std::optional<Measured> measured;
};

std::vector<HeardTone> HeardTones(const Recording& recording);

}  // namespace snirkel::testing
