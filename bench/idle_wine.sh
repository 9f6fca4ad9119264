#!/usr/bin/env bash
# The idle title's wake-ups under Wine, beside a bare SDL program's in the same run
# (bench/probes/bare_sdl: SDL's video, a window, a wait for events): each alone on its own Xvfb
# in a Wine prefix made fresh for the run, SECONDS with the pointer off its window, then
# SECONDS with the pointer over it, which Wine answers with a timer of its own. A wake-up is
# a context switch of any of the program's threads (/proc/PID/task/*/status); Wine's
# server, a process of its own, is left out.
# Usage: bench/idle_wine.sh [SECONDS]   (after make test-windows, or make windows and a
#                                        build of the windows preset's tools)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
game=$PWD/build/windows/snirkel.exe
bare=$PWD/build/windows/snirkel_bare_sdl.exe
for file in "$game" "$bare"; do
  if [ ! -f "$file" ]; then
    echo "idle_wine: ${file:-snirkel_bare_sdl.exe} is missing; build it first (cmake --build --preset windows)" >&2
    exit 1
  fi
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_wine: $tool is missing (make deps-test)" >&2; exit 1; }
done
wine=$PWD/tests/windows/wine.sh
prefix=$PWD/build/windows/wine-idle-prefix
scratch=$(mktemp -d)
xvfb=
cleanup() {
  "$wine" stop "$prefix" || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
"$wine" fresh "$prefix"

# Context switches of every thread of the process, voluntary and not, and its threads.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
threads() {
  ls /proc/"$1"/task | wc -l
}
# Wake-ups a second of process $1 over $seconds.
rate() {
  local before after
  before=$(switches "$1")
  sleep "$seconds"
  after=$(switches "$1")
  awk -v d="$((after - before))" -v s="$seconds" 'BEGIN { printf "%.1f", d / s }'
}

measure() {  # name, window title, program and its arguments
  local name=$1 title=$2
  shift 2
  exec 3>"$scratch/display"
  Xvfb -displayfd 3 -screen 0 1000x700x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  local number=""
  for _ in $(seq 100); do
    number=$(cat "$scratch/display")
    [ -n "$number" ] && break
    sleep 0.05
  done
  export DISPLAY=:$number
  SDL_AUDIODRIVER=dummy "$wine" run "$prefix" "$@" >"$scratch/$name.log" 2>&1 &
  local pid=$!
  local window
  if ! window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1); then
    echo "idle_wine: no window from $name" >&2
    cat "$scratch/$name.log" >&2
    exit 1
  fi
  # Settled: Wine's start-up and the first pictures are over.
  xdotool mousemove 999 699
  sleep 3
  local off over
  off=$(rate "$pid")
  xdotool mousemove --window "$window" 320 240
  sleep 1
  over=$(rate "$pid")
  printf '%-26s %8s %12s %8s\n' "$name" "$off" "$over" "$(threads "$pid")"
  "$wine" stop "$prefix"
  wait "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

echo "Under Wine and Xvfb, wake-ups a second over ${seconds} s each (pointer off the window, then over it):"
printf '%-26s %8s %12s %8s\n' "" "off" "over" "threads"
measure "bare SDL program" "bare SDL" "$bare"
measure "bare SDL program, pads" "bare SDL" "$bare" --pads
measure "snirkel.exe, title" "Snirkel" "$game" --state-dir "Z:$scratch/state"
measure "snirkel.exe, title, silent" "Snirkel" "$game" --state-dir "Z:$scratch/state" --nosound
