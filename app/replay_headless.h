#pragma once

#include <string>

#include "app/options.h"
#include "host/headless/headless_host.h"
#include "host/session.h"
#include "replay/format.h"
#include "replay/play.h"

namespace snirkel {

// The test machine playing a replay as fast as it can: no events but the replay's, and a
// host clock that jumps to whatever time the loop would wait for.
struct HeadlessPlayback {
  explicit HeadlessPlayback(std::string checkpointPath)
      : session(host, std::move(checkpointPath)) {}

  PlaybackOutcome Play(const Replay& replay);

  HeadlessHost host;
  Session session;
};

// Plays the replay read from `path` on the test machine as fast as it can, prints how the
// game went in one line, saves the last screen when asked, and gives the game's exit code
// (2 when the game does not follow the replay). Drive C: is --state-dir's or a scratch one.
int PlayReplayHeadless(const std::string& path, const Replay& replay, const Options& options);

}  // namespace snirkel
