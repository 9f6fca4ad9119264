#include "app/headless_playback.h"

#include "host/headless/scripted_input.h"

namespace snirkel {

PlaybackOutcome HeadlessPlayback::Play(const Replay& replay) {
  ScriptedInput script;
  return PlayReplay(replay, session, script, script);
}

}  // namespace snirkel
