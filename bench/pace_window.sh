#!/usr/bin/env bash
# The real program under Xvfb: first 10 s on the title screen, then twice 20 s of play at
# speed 5 (the snake driven round a loop), paced and, in the same run, unpaced, and an older
# build when one is given. For each: the CPU share of one core of the program and the X
# server together, the wake-ups of all the program's threads (context switches in
# /proc/PID/task/*/status), the step interval from the checkpoint file's write times, the
# peak memory and the time from a key to the turn marker in the window (read back in the
# second stretch of play only, as reading costs the X server more than the game does;
# the CPU while reading is printed too). Then the floor: snirkel_pace_floor, a bare window
# that only writes and reads the checkpoint file and puts one cell ten times a second, which
# is the least any game paced like this one costs here, program and X server. Unpaced, the snake reaches the bottom border
# within milliseconds and the game-over screen then waits.
# Usage: bench/pace_window.sh [BUILD_DIR] [SECONDS] [OLDER_PROGRAM]
#        (defaults: build/release, 20, none)
set -euo pipefail

build=${1:-build/release}
seconds=${2:-20}
older=${3:-}
for program in snirkel snirkel_unpaced snirkel_pace_probe snirkel_pace_floor; do
  if [ ! -x "$build/$program" ]; then
    echo "pace_window: $build/$program is missing; build it first (cmake --build --preset release)" >&2
    exit 1
  fi
done

echo "Under Xvfb: 10 s on the title, then twice ${seconds} s of play at speed 5 (a step is 20001 passes, 100.005 ms):"
"$build/snirkel_pace_probe" "$build/snirkel" "$seconds" 10
"$build/snirkel_pace_probe" "$build/snirkel_unpaced" "$seconds" 10
if [ -n "$older" ]; then "$build/snirkel_pace_probe" "$older" "$seconds" 10; fi
"$build/snirkel_pace_probe" "$build/snirkel_pace_floor" "$seconds" 10
