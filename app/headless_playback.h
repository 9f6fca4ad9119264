#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/session.h"
#include "replay/format.h"
#include "replay/play.h"

namespace snirkel {

// The test machine playing a replay as fast as it can: no events but the replay's, and a
// host clock that jumps to whatever time the loop would wait for. The desktop's --headless
// and the page's own fast playback both run this one.
struct HeadlessPlayback {
  explicit HeadlessPlayback(std::string checkpointPath)
      : session(host, std::move(checkpointPath)) {}

  PlaybackOutcome Play(const Replay& replay);

  HeadlessHost host;
  Session session;
};

// What a headless playback tells its user: the one result line (empty when the game did not
// follow the replay), the lines for stderr in order, and the program's exit code. `name`
// names the replay in a mismatch's line; `driveRoot` is drive C:'s folder.
struct PlaybackReport {
  std::string line;
  std::vector<std::string> errors;
  int exitCode = 0;
};
PlaybackReport ReportPlayback(const HeadlessPlayback& playback, const PlaybackOutcome& outcome,
                              const std::string& name, std::string_view driveRoot);

// The line for a replay cut short by its own drive's failure (PlaybackOutcome::driveFailed),
// which is no fault of the replay.
std::string DriveFailedLine(std::string_view driveRoot);

}  // namespace snirkel
