#!/bin/sh
# What sharing a game costs: the length of a whole won game's link, and the size of the
# animation of a level-1 game cut after SECONDS of play (from the won game's replay, which
# is still in level 1 then), at 1x and 2x.
#
# usage: bench/share_bytes.sh [build folder] [seconds]   (default build/release 30)
set -eu

build=${1:-build/release}
seconds=${2:-30}
if [ ! -x "$build/snirkel" ]; then
  echo "share_bytes.sh: no $build/snirkel; build it first (cmake --build --preset release)" >&2
  exit 2
fi
here=$(dirname "$0")/..
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

link=$("$build/snirkel" --replay-link "$here/tests/replays/win.replay")
echo "won game: $(wc -c <"$here/tests/replays/win.replay") bytes of replay, a link fragment of ${#link} characters"

# The lines whose passes (the gaps added up) stay within the seconds, 5 us a pass.
awk -v last="$((seconds * 200000))" 'NR == 1 { print; next }
  { pass += $2; if (pass > last) exit; print }' "$here/tests/replays/win.replay" >"$work/cut.replay"
for scale in 1 2; do
  said=$("$build/snirkel" --replay "$work/cut.replay" --headless --animation "$work/$scale.gif" \
         --scale "$scale")
  echo "${seconds} s at ${scale}x: $(wc -c <"$work/$scale.gif") bytes ($said)"
done
