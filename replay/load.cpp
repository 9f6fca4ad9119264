/*
 * Reads a replay file within a size bound and parses it; either failure becomes one line that
 * begins with the path. A parse failure adds the line it was found on, as in "a.replay:12: ".
 */
#include "replay/load.h"

#include "files/host_file.h"

namespace snirkel {

std::optional<Replay> LoadReplay(const std::string& path, std::string& error) {
  std::string text;
  return LoadReplay(path, text, error);
}

std::optional<Replay> LoadReplay(const std::string& path, std::string& text, std::string& error) {
  if (const std::optional<FileFault> fault = ReadSmallFile(path, kMaxReplayBytes, text)) {
    // The limit is a replay's.
    const char* const forWhat = fault->failure == FileFailure::TooLarge ? " for a replay" : "";
    error = path + ": " + FileFailureWords(*fault) + forWhat;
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
