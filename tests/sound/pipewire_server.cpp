#include "tests/sound/pipewire_server.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace snirkel::testing {

PipeWireServer::PipeWireServer(std::string folder) : SoundServer(std::move(folder)) {
  // Read beside the system's own settings, instead of anything in the user's folders.
  std::filesystem::create_directories(File("config/pipewire/pipewire.conf.d"));
  std::ofstream(File("config/pipewire/pipewire.conf.d/snirkel-sink.conf"))
      << "context.objects = [\n"
      << "  { factory = adapter\n"
      << "    args = {\n"
      << "      factory.name = support.null-audio-sink\n"
      << "      node.name = " << kSinkName << "\n"
      << "      media.class = Audio/Sink\n"
      << "      audio.position = [ MONO ]\n"
      << "      audio.rate = 48000\n"
      << "      object.linger = true\n"
      << "    }\n"
      << "  }\n"
      << "]\n";
  // On a virtual machine (as the test machines are) PipeWire holds every client to a
  // quantum of 1024 frames, 21 ms, which no player's hardware asks for: the tests run with
  // what a real sound card gets, PipeWire's own quantum from 16 frames and pipewire-pulse's
  // least of 256 (its default off a virtual machine).
  std::ofstream(File("config/pipewire/pipewire.conf.d/snirkel-quantum.conf"))
      << "context.properties = { vm.overrides = { default.clock.min-quantum = 16 } }\n";
  std::filesystem::create_directories(File("config/pipewire/pipewire-pulse.conf.d"));
  std::ofstream(File("config/pipewire/pipewire-pulse.conf.d/snirkel-quantum.conf"))
      << "pulse.properties = { vm.overrides = { pulse.min.quantum = 256/48000 } }\n";
  std::filesystem::create_directories(File("config/wireplumber/main.lua.d"));
  std::ofstream(File("config/wireplumber/main.lua.d/60-snirkel-no-devices.lua"))
      << "alsa_monitor.enabled = false\n"
      << "v4l2_monitor.enabled = false\n"
      << "libcamera_monitor.enabled = false\n";
}

bool PipeWireServer::Start(std::string& error) {
  if (!bus_) {
    bus_ = std::make_unique<SessionBus>(File("run/bus"), File("dbus.log"), error);
    if (bus_->Address().empty()) return false;
  }
  EnvironmentChanges environment = ServerEnvironment();
  environment["DBUS_SESSION_BUS_ADDRESS"] = bus_->Address();
  // A killed server leaves its socket behind, which would pass for the new one's before it
  // listens; the others would then find no server to connect to.
  std::filesystem::remove(File("run/pipewire-0"));
  std::filesystem::remove(File("run/pipewire-0.lock"));
  pipewire_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/pipewire"},
                                             environment, File("pipewire.log"));
  // The others connect to its socket, so it comes first.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(File("run/pipewire-0"))) {
    if (!pipewire_->Running() || std::chrono::steady_clock::now() > end) {
      error = "pipewire did not come up: " + ReadFile(File("pipewire.log"));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  wireplumber_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/wireplumber"},
                                                environment, File("wireplumber.log"));
  pulse_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/pipewire-pulse"},
                                          environment, File("pipewire-pulse.log"));
  std::string said;
  if (AwaitDefaultSink(std::chrono::seconds(20), said)) return true;
  error = "PipeWire did not come up: " + said + "\npipewire: " + ReadFile(File("pipewire.log")) +
          "\nwireplumber: " + ReadFile(File("wireplumber.log")) +
          "\npipewire-pulse: " + ReadFile(File("pipewire-pulse.log"));
  return false;
}

PipeWireServer::~PipeWireServer() {
  // A stopped process would not hear the end it is asked for.
  Continue();
}

void PipeWireServer::Kill() {
  // All at once, as when the machine takes the memory of the user's session.
  for (pid_t pid : Pids()) kill(pid, SIGKILL);
  for (std::unique_ptr<ChildProcess>* process : {&pulse_, &wireplumber_, &pipewire_}) {
    if (!*process) continue;
    (*process)->WaitExit(std::chrono::seconds(10));
    process->reset();
  }
}

std::vector<pid_t> PipeWireServer::Pids() const {
  std::vector<pid_t> pids;
  for (const auto* process : {&pipewire_, &wireplumber_, &pulse_}) {
    if (*process) pids.push_back((*process)->Pid());
  }
  return pids;
}

}  // namespace snirkel::testing
