#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/desktop/tone_requests.h"

namespace snirkel {

// The speaker's way to a PulseAudio server (PipeWire's serves the same protocol): one
// playback stream, corked between tones. A corked stream asks for nothing, so between eats
// neither the program nor the server wakes for it; a tone uncorks it with its first
// buffer already written, and it is corked again once the tone's tail has played.
//
// Its own thread (the client library's) renders the waves; the game's side only kicks it,
// which never waits. Connect and Disconnect wait on the server: the speaker's thread's.
class PulseTone {
 public:
  // `requests` and `lastSoundNanos` are the speaker's and outlive this.
  PulseTone(ToneRequests& requests, std::atomic<std::int64_t>& lastSoundNanos);
  ~PulseTone();
  PulseTone(const PulseTone&) = delete;
  PulseTone& operator=(const PulseTone&) = delete;

  // Connects to the server and opens the stream, corked; false with the reason.
  bool Connect(std::string& reason);
  void Disconnect();
  bool Connected() const;
  // Why a connected stream is lost, or empty while it works.
  std::string Lost(std::int64_t nowNanos, std::int64_t stalledNanos);
  // From any thread: asks were left in `requests`. Never waits.
  void Kick();

  struct Link;

 private:
  std::unique_ptr<Link> link_;
};

// The sound libraries that print to the terminal of their own (ALSA's) are made to keep
// quiet: the player sees the program's own lines only. Before any driver is loaded.
void QuietSoundLibraries();

}  // namespace snirkel
