#pragma once

#include <memory>

#include "tests/sound/sound_server.h"

namespace snirkel::testing {

// PulseAudio (pulseaudio) with only what the test loads: the native protocol on its own
// socket and the null sink.
class PulseAudioServer : public SoundServer {
 public:
  explicit PulseAudioServer(std::string folder) : SoundServer(std::move(folder)) {}
  // A stopped server would not hear the end it is asked for.
  ~PulseAudioServer() override { Continue(); }

  bool Start(std::string& error) override;
  void Kill() override;
  std::vector<pid_t> Pids() const override;
  std::string Name() const override { return "PulseAudio"; }

 private:
  std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace snirkel::testing
