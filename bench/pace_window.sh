#!/usr/bin/env bash
# The real program in play under Xvfb at speed 5, paced and, in the same run, unpaced: the
# step interval from the checkpoint file's write times, the CPU share of one core of the
# program and the X server together, the peak memory, and the time from a key to the turn
# marker in the window. The snake runs a loop clear of the food; without pacing it reaches
# the bottom border within milliseconds and the game-over screen then spins.
# Usage: bench/pace_window.sh [BUILD_DIR] [SECONDS]   (defaults: build/release, 20)
set -euo pipefail

build=${1:-build/release}
seconds=${2:-20}
for program in snirkel snirkel_unpaced snirkel_pace_probe; do
  if [ ! -x "$build/$program" ]; then
    echo "pace_window: $build/$program is missing; build it first (cmake --build --preset release)" >&2
    exit 1
  fi
done

echo "Speed 5 under Xvfb, ${seconds} s of play each; a step is 20001 passes, 100.005 ms:"
"$build/snirkel_pace_probe" "$build/snirkel" "$seconds"
"$build/snirkel_pace_probe" "$build/snirkel_unpaced" "$seconds"
