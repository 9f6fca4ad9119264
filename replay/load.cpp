#include "replay/load.h"

#include "files/host_file.h"

namespace snirkel {
namespace {

const char* Reason(FileFailure failure) {
  switch (failure) {
    case FileFailure::NoSuchFile:
    case FileFailure::NoSuchFolder:
      return "no such file";
    case FileFailure::AccessRefused:
      return "not a file that can be read";
    case FileFailure::TooLarge:
      return "too large for a replay";
    case FileFailure::Interrupted:
      return "interrupted";
    default:
      return "cannot be read";
  }
}

}  // namespace

std::optional<Replay> LoadReplay(const std::string& path, std::string& error) {
  std::string text;
  if (const std::optional<FileFault> fault = ReadSmallFile(path, kMaxReplayBytes, text)) {
    error = path + ": " + Reason(fault->failure);
    return std::nullopt;
  }
  ReplayError fault;
  std::optional<Replay> replay = ParseReplay(text, fault);
  if (!replay) error = path + ":" + std::to_string(fault.line) + ": " + fault.message;
  return replay;
}

std::string ReplayMismatchLine(const std::string& path, const ReplayError& mismatch) {
  const std::string where = mismatch.line > 0 ? ":" + std::to_string(mismatch.line) : "";
  return path + where + ": the game does not follow this replay: " + mismatch.message;
}

}  // namespace snirkel
