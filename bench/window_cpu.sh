#!/usr/bin/env bash
# What the real program costs while it waits on the title screen under Xvfb: the share of
# one core used by the program and the X server together, from utime + stime in
# /proc/<pid>/stat, for the paced program and, in the same run, for the same loop unpaced.
# Usage: bench/window_cpu.sh [BUILD_DIR] [SECONDS]   (defaults: build/release, 10)
set -euo pipefail

build=${1:-build/release}
seconds=${2:-10}
for program in snirkel snirkel_unpaced; do
  if [ ! -x "$build/$program" ]; then
    echo "window_cpu: $build/$program is missing; build it first (cmake --build --preset release)" >&2
    exit 1
  fi
done

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# percent NUMERATOR_TICKS
percent() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f%%", 100 * t / (hz * s) }'; }

measure() {
  local label=$1 program=$2 run="$scratch/$2"
  mkdir -p "$run/state"
  # -displayfd: the server picks a free display and tells us its number.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$run/display" 2>"$run/xvfb.log" &
  local xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
  [ -s "$run/display" ] || { echo "window_cpu: Xvfb did not start" >&2; exit 1; }
  local display=":$(head -n1 "$run/display")"

  DISPLAY=$display XDG_STATE_HOME="$run/state" SDL_AUDIODRIVER=dummy "$build/$program" \
    2>"$run/program.log" &
  local game=$!
  pids+=("$game")
  DISPLAY=$display timeout 10 xdotool search --sync --onlyvisible --name '^Snirkel$' >/dev/null
  sleep 1  # start-up is not what is measured

  local game0 x0 game1 x1
  game0=$(ticks "$game"); x0=$(ticks "$xvfb")
  sleep "$seconds"
  game1=$(ticks "$game"); x1=$(ticks "$xvfb")
  kill "$game" "$xvfb"
  wait "$game" "$xvfb" 2>/dev/null || true

  local gameTicks=$((game1 - game0)) xTicks=$((x1 - x0))
  printf '%-9s %8s of a core  (program %s, X server %s)\n' "$label" \
    "$(percent $((gameTicks + xTicks)))" "$(percent "$gameTicks")" "$(percent "$xTicks")"
}

echo "Title screen under Xvfb for ${seconds} s, program and X server together:"
measure paced snirkel
measure unpaced snirkel_unpaced
