#pragma once

#include <string>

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

}  // namespace snirkel
