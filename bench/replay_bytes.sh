#!/bin/sh
# Bytes a replay takes per level of play: whole games won by the autopilot at each speed,
# recorded and played back headless. With the recorder attached, what a main-loop pass
# costs (callgrind): it must be what bench/pass_instructions.sh says without it.
#
# usage: bench/replay_bytes.sh [build folder]   (default build/release)
set -eu

build=${1:-build/release}
for tool in snirkel snirkel_autopilot_run; do
  if [ ! -x "$build/$tool" ]; then
    echo "replay_bytes.sh: no $build/$tool; build it first (cmake --build --preset release)" >&2
    exit 2
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for speed in 2 3 4 5; do
  "$build/snirkel_autopilot_run" --speed "$speed" --record "$work/$speed.replay" >/dev/null
  said=$("$build/snirkel" --replay "$work/$speed.replay" --headless)
  bytes=$(wc -c <"$work/$speed.replay")
  keys=$(grep -c '^\(key\|[v^<>]\) ' "$work/$speed.replay")
  clocks=$(grep -c '^c ' "$work/$speed.replay")
  awk -v s="$speed" -v b="$bytes" -v k="$keys" -v c="$clocks" -v said="$said" 'BEGIN {
    printf "speed %s: %d bytes, %d keys, %d clock readings, %.0f bytes a level, %.1f a line (%s)\n",
           s, b, k, c, b / 8, (b - 17) / (k + c + 1), said
  }'
done

if command -v valgrind >/dev/null; then
  count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/snirkel_autopilot_run" \
      --idle "$1" --record "$work/idle.replay" 2>&1 | awk '/Collected :/ { print $NF }'
  }
  a=$(count 2000)
  b=$(count 20000)
  awk -v a="$a" -v b="$b" 'BEGIN {
    printf "main-loop pass, recorder attached: %.1f instructions (callgrind)\n", (b - a) / 18000
  }'
fi
