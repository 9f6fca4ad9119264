#pragma once

#include <memory>

#include "tests/sound/session_bus.h"
#include "tests/sound/sound_server.h"

namespace snirkel::testing {

// PipeWire as a desktop runs it: pipewire, WirePlumber to link streams to the default sink,
// and pipewire-pulse for the PulseAudio clients (pactl, parec, SDL's pulseaudio driver);
// the null sink is one of pipewire's own objects, and no device of the machine is looked at.
// WirePlumber wants a session bus, so it has one of its own.
class PipeWireServer : public SoundServer {
 public:
  explicit PipeWireServer(std::string folder);
  ~PipeWireServer() override;

  bool Start(std::string& error) override;
  void Kill() override;
  std::vector<pid_t> Pids() const override;
  std::string Name() const override { return "PipeWire"; }

 private:
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<ChildProcess> pipewire_;
  std::unique_ptr<ChildProcess> wireplumber_;
  std::unique_ptr<ChildProcess> pulse_;
};

}  // namespace snirkel::testing
