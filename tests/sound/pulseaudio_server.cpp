/*
 * Runs one pulseaudio daemon on a script written anew at each start, so Start() can follow Kill()
 * in the same folder. daemon_ is set only between the two, and the other methods go by that.
 */
#include "tests/sound/pulseaudio_server.h"

#include <signal.h>

#include <fstream>

namespace snirkel::testing {

bool PulseAudioServer::Start(std::string& error) {
  const std::string script = File("snirkel.pa");
  // The stream is a temporary, closed at the end of this statement, so the script is whole on disk
  // before the daemon reads it.
  std::ofstream(script) << "load-module module-native-protocol-unix socket="
                        << File("run/pulse/native") << " auth-anonymous=1\n"
                        << "load-module module-null-sink sink_name=" << kSinkName
                        << " rate=48000 channels=1\n"
                        << "set-default-sink " << kSinkName << "\n";
  // -n: none of the system's default script, which looks for sound cards and desktops.
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/pulseaudio", "-n", "-F", script, "--daemonize=no",
                               "--use-pid-file=no", "--exit-idle-time=-1", "--log-target=stderr"},
      ServerEnvironment(), File("pulseaudio.log"));
  if (!daemon_->Started()) {
    error = "cannot start pulseaudio";
    return false;
  }
  std::string said;
  if (AwaitDefaultSink(std::chrono::seconds(20), said)) return true;
  error = "pulseaudio did not come up: " + said + "\n" + ReadFile(File("pulseaudio.log"));
  return false;
}

void PulseAudioServer::Kill() {
  if (!daemon_) return;
  // SIGKILL ends a stopped process too, and leaves the server no chance to take leave of its
  // clients.
  kill(daemon_->Pid(), SIGKILL);
  daemon_->WaitExit(std::chrono::seconds(10));
  daemon_.reset();
}

std::vector<pid_t> PulseAudioServer::Pids() const {
  if (!daemon_) return {};
  return {daemon_->Pid()};
}

}  // namespace snirkel::testing
