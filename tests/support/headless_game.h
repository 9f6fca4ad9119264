#pragma once

#include <string>

#include "host/headless/headless_host.h"
#include "host/headless/scripted_input.h"
#include "host/session.h"

namespace snirkel {

// The whole program on the test machine, for tests, the autopilot and benchmarks.
struct HeadlessGame {
  explicit HeadlessGame(std::string checkpointHostPath,
                        double startSecondsSinceMidnight = HeadlessHost::kNoon)
      : host(startSecondsSinceMidnight), session(host, std::move(checkpointHostPath)) {}

  // The key waits in the keyboard buffer now, for whichever poll comes next; false when the
  // buffer was full.
  bool Press(KeyText key) {
    const int waiting = session.console.keys.Count();
    session.PushKey(key);
    return session.console.keys.Count() > waiting;
  }
  // Plays the script on the host loop, on modelled time, until the program ends or waits
  // on input the script no longer holds.
  HostLoop::Result RunScript() { return HostLoop(session, script, script).Run(); }

  Console& console() { return session.console; }
  Screen& screen() { return session.console.screen; }
  GameState& state() { return session.game.g; }
  Routine routine() const { return session.routine; }

  HeadlessHost host;
  Session session;
  ScriptedInput script;
};

}  // namespace snirkel
