#pragma once

#include <string>

#include "app/headless_playback.h"
#include "app/options.h"
#include "picture/animated_gif.h"
#include "replay/format.h"
#include "replay/play.h"

namespace snirkel {

// The playback filmed into `gif` frame by frame (whose Finish tells whether that went well).
PlaybackOutcome PlayFilmed(HeadlessPlayback& playback, const Replay& replay, AnimatedGif& gif);

// Plays the replay read from `path` on the test machine as fast as it can, prints how the
// game went in one line, saves the last screen and the animation when asked, and gives the game's
// exit code (2 when the game does not follow the replay). Drive C: is --state-dir's or a scratch
// one.
int PlayReplayHeadless(const std::string& path, const Replay& replay, const Options& options);

}  // namespace snirkel
