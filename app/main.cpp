// Snirkel: the program's entry. Takes no arguments, as the original took none.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "console/dos_path.h"
#include "console/drive.h"
#include "console/sdl/sdl_platform.h"
#include "game/checkpoint_file.h"

namespace {

#ifdef SNIRKEL_UNPACED
constexpr bool kPaced = false;
#else
constexpr bool kPaced = true;
#endif

int Fail(const std::string& line) {
  std::fprintf(stderr, "snirkel: %s\n", line.c_str());
  return 1;
}

}  // namespace

int main() {
  std::string error;
  const std::optional<std::string> root = snirkel::DriveRootFromEnvironment(error);
  if (!root) return Fail(error);
  const std::string stateFolder = std::filesystem::path(*root).parent_path().string();
  std::string warning;
  if (!snirkel::LockStateFolder(stateFolder, error, warning)) return Fail(error);
  if (!warning.empty()) std::fprintf(stderr, "snirkel: %s\n", warning.c_str());
  if (!snirkel::PrepareDrive(*root, error)) return Fail(error);
  const std::optional<std::string> checkpointPath =
      snirkel::MapDosPath(snirkel::kCheckpointDosPath, *root);
  if (!checkpointPath) return Fail("cannot map the checkpoint file onto " + *root);

  snirkel::SdlOptions options;
  options.paced = kPaced;
  options.stateFolder = stateFolder;
  std::unique_ptr<snirkel::Platform> platform = snirkel::CreateSdlPlatform(options, error);
  if (!platform) return Fail(error);
  snirkel::Session session(*platform, *checkpointPath);
  return session.Run();
}
