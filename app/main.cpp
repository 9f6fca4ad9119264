// Snirkel: the program's entry. Without arguments it plays in the window, as the original
// did; the options are the port's own.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "console/dos_path.h"
#include "console/drive.h"
#include "console/sdl/sdl_platform.h"
#include "game/checkpoint_file.h"
#include "version.h"

namespace {

#ifdef SNIRKEL_UNPACED
constexpr bool kPaced = false;
#else
constexpr bool kPaced = true;
#endif

constexpr int kUsageExit = 2;

int Fail(const std::string& line) {
  std::fprintf(stderr, "snirkel: %s\n", line.c_str());
  return 1;
}

// The folder that holds drive C:, the replays and the window's place.
std::optional<std::string> StateFolder(const snirkel::Options& options, std::string& error) {
  if (!options.stateDir.empty()) return options.stateDir;
  const std::optional<std::string> root = snirkel::DriveRootFromEnvironment(error);
  if (!root) return std::nullopt;
  return std::filesystem::path(*root).parent_path().string();
}

int Play(const snirkel::Options& options) {
  std::string error;
  const std::optional<std::string> stateFolder = StateFolder(options, error);
  if (!stateFolder) return Fail(error);
  std::string warning;
  if (!snirkel::LockStateFolder(*stateFolder, error, warning)) return Fail(error);
  if (!warning.empty()) std::fprintf(stderr, "snirkel: %s\n", warning.c_str());
  const std::string root = (std::filesystem::path(*stateFolder) / "drive_c").string();
  if (!snirkel::PrepareDrive(root, error)) return Fail(error);
  const std::optional<std::string> checkpointPath =
      snirkel::MapDosPath(snirkel::kCheckpointDosPath, root);
  if (!checkpointPath) return Fail("cannot map the checkpoint file onto " + root);

  snirkel::SdlOptions sdl;
  sdl.paced = kPaced;
  sdl.stateFolder = *stateFolder;
  sdl.fullscreen = options.fullscreen.value_or(false);
  sdl.scale = options.scale;
  sdl.sound = options.sound;
  std::unique_ptr<snirkel::SdlHost> host = snirkel::CreateSdlHost(sdl, error);
  if (!host) return Fail(error);
  snirkel::Session session(*host, *checkpointPath);
  host->Show(session.console.screen);
  snirkel::HostLoop(session, *host, *host).Run();
  return session.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  snirkel::Options options;
  std::string error;
  if (!snirkel::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "snirkel: %s\n%.*s", error.c_str(),
                 static_cast<int>(snirkel::Usage().size()), snirkel::Usage().data());
    return kUsageExit;
  }
  switch (options.action) {
    case snirkel::Options::Action::kHelp:
      std::fwrite(snirkel::Usage().data(), 1, snirkel::Usage().size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case snirkel::Options::Action::kVersion:
      std::printf("snirkel %s\n", snirkel::kVersion);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case snirkel::Options::Action::kPlay:
      break;
  }
  if (!options.replay.empty()) {
    std::fprintf(stderr, "snirkel: this build cannot play replays yet\n");
    return kUsageExit;
  }
  return Play(options);
}
