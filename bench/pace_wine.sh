#!/usr/bin/env bash
# The Windows program under Wine and Xvfb, measured by the same probe as the Linux window
# (bench/pace_window.sh): 10 s on the title, then SECONDS of play at speed 5, in a Wine
# prefix made fresh for the run. The CPU is the program's alone: Wine's own server, which
# every Windows call that crosses processes goes through, is left out. An older exe, when
# given, is measured after it in the same prefix.
# Usage: bench/pace_wine.sh [SECONDS] [OLDER_EXE]   (after make windows and a release build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
exe=$PWD/build/windows/snirkel.exe
older=${2:+$(realpath "$2")}
probe=build/release/snirkel_pace_probe
for file in "$exe" "$probe" ${older:+"$older"}; do
  if [ ! -x "$file" ]; then
    echo "pace_wine: $file is missing; build it first (make windows; cmake --build --preset release)" >&2
    exit 1
  fi
done
export SNIRKEL_WINE=$PWD/tests/windows/wine.sh
export SNIRKEL_WINE_PREFIX=$PWD/build/release/wine-bench-prefix
"$SNIRKEL_WINE" fresh "$SNIRKEL_WINE_PREFIX"
trap '"$SNIRKEL_WINE" stop "$SNIRKEL_WINE_PREFIX"' EXIT
echo "Under Wine and Xvfb: 10 s on the title, then ${seconds} s of play at speed 5 (a step is 20001 passes, 100.005 ms):"
"$probe" "$exe" "$seconds" 10
if [ -n "$older" ]; then "$probe" "$older" "$seconds" 10; fi
