#pragma once

#include <string>

#include "app/options.h"
#include "host/headless/headless_host.h"
#include "host/session.h"
#include "picture/animated_gif.h"
#include "replay/format.h"
#include "replay/play.h"

namespace snirkel {

// The test machine playing a replay as fast as it can: no events but the replay's, and a
// host clock that jumps to whatever time the loop would wait for.
struct HeadlessPlayback {
  explicit HeadlessPlayback(std::string checkpointPath)
      : session(host, std::move(checkpointPath)) {}

  PlaybackOutcome Play(const Replay& replay);
  // The same, filmed into `gif` frame by frame (whose Finish tells whether that went well).
  PlaybackOutcome Play(const Replay& replay, AnimatedGif& gif);

  HeadlessHost host;
  Session session;
};

// Plays the replay read from `path` on the test machine as fast as it can, prints how the
// game went in one line, saves the last screen and the animation when asked, and gives the game's
// exit code (2 when the game does not follow the replay). Drive C: is --state-dir's or a scratch
// one.
int PlayReplayHeadless(const std::string& path, const Replay& replay, const Options& options);

}  // namespace snirkel
