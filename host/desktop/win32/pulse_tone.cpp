#include "host/desktop/pulse_tone.h"

namespace snirkel {

// Windows has no PulseAudio: the speaker plays through SDL's audio.
struct PulseTone::Link {};

PulseTone::PulseTone(ToneRequests&, std::atomic<std::int64_t>&) {}
PulseTone::~PulseTone() = default;

bool PulseTone::Connect(std::string& reason) {
  reason.clear();
  return false;
}

void PulseTone::Disconnect() {}

bool PulseTone::Connected() const {
  return false;
}

std::string PulseTone::Lost(std::int64_t, std::int64_t) {
  return "not connected";
}

void PulseTone::Kick() {}

void QuietSoundLibraries() {}

}  // namespace snirkel
