/*
 * Saves the game's fields to the checkpoint file, then resets and goes on with what the file gives
 * back.
 */
#include "game/checkpoint_file.h"
#include "game/game.h"
#include "machine/service_stop.h"

namespace snirkel {

void Game::Checkpoint() {
  FormatCheckpoint(g, checkpointBytes_);
  checkpoint_.Write(checkpointBytes_);
  ResetAll();
  if (const char* failure = ReadCheckpointFields(checkpoint_.Read(), g)) {
    throw ServiceStop(failure, location::kCheckpointRead);
  }
  CaptureBlocks(0, 469, true);
}

}  // namespace snirkel
