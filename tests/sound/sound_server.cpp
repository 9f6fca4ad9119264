/*
 * Gives a sound server a folder tree of its own and derives from it two sets of environment
 * changes, one for the server's processes and one for its clients. Both sets name the same run
 * folder, which is how a client meets this server. The constructor must have made the folders
 * before either set is of use. The wait for the default sink asks through the client's set, so it
 * also proves that a client can get through.
 */
#include "tests/sound/sound_server.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/sound/pactl.h"

namespace snirkel::testing {

SoundServer::SoundServer(std::string folder) : folder_(std::move(folder)) {
  for (const char* sub : {"run", "home", "config", "state", "data", "cache"}) {
    std::filesystem::create_directories(File(sub));
  }
  // The XDG rules want a runtime folder that only its owner can enter.
  std::filesystem::permissions(File("run"), std::filesystem::perms::owner_all);
  // No client of ours starts a server of its own when ours is away.
  std::ofstream(File("client.conf")) << "autospawn = no\n";
}

// The last entry takes its variable's name from Mark(), the part before the equals sign, so that
// the two cannot drift apart.
EnvironmentChanges SoundServer::ServerEnvironment() const {
  return {{"HOME", File("home")},
          {"XDG_RUNTIME_DIR", File("run")},
          {"XDG_CONFIG_HOME", File("config")},
          {"XDG_STATE_HOME", File("state")},
          {"XDG_DATA_HOME", File("data")},
          {"XDG_CACHE_HOME", File("cache")},
          {"PULSE_RUNTIME_PATH", File("run/pulse")},
          {"PULSE_STATE_PATH", File("state/pulse")},
          {"PULSE_CLIENTCONFIG", File("client.conf")},
          {"PULSE_SERVER", std::nullopt},
          {"PIPEWIRE_RUNTIME_DIR", File("run")},
          {"PIPEWIRE_REMOTE", std::nullopt},
          {"PIPEWIRE_CONFIG_DIR", std::nullopt},
          // Never the user's session bus or desktop: a bus of our own, or none.
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + File("run/no-bus")},
          {"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {Mark().substr(0, Mark().find('=')), folder_}};
}

EnvironmentChanges SoundServer::ClientEnvironment() const {
  return {{"XDG_RUNTIME_DIR", File("run")},
          {"XDG_CONFIG_HOME", File("config")},
          {"PULSE_SERVER", "unix:" + File("run/pulse/native")},
          {"PULSE_CLIENTCONFIG", File("client.conf")},
          {"PULSE_RUNTIME_PATH", File("run/pulse")},
          {"PIPEWIRE_RUNTIME_DIR", File("run")},
          {"PIPEWIRE_REMOTE", std::nullopt}};
}

// Asks at least once, even with a zero timeout. After a failure `said` holds what the latest
// attempt gave, not the first.
bool SoundServer::AwaitDefaultSink(std::chrono::milliseconds timeout, std::string& said) const {
  const Pactl pactl(ClientEnvironment(), File("pactl.log"));
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    const std::optional<std::string> sink = pactl.Run({"get-default-sink"}, timeout);
    // pactl ends the name with a newline; comparing the whole output keeps a longer name that
    // merely begins alike from passing.
    if (sink && *sink == std::string(kSinkName) + "\n") return true;
    said = sink ? "the default sink is " + *sink : ReadFile(File("pactl.log.last"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void SoundServer::Stop() const {
  for (pid_t pid : Pids()) HoldStill(pid);
}

void SoundServer::Continue() const {
  for (pid_t pid : Pids()) kill(pid, SIGCONT);
}

}  // namespace snirkel::testing
