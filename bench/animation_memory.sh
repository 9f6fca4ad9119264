#!/bin/sh
# The peak memory of --animation on the largest replay accepted (4 MiB): a level-1 snake
# that circles a 10 x 8 loop for hours without eating, one key a turn, filmed at --scale 1
# and at the largest scale. The frames go out as they are made, so neither may take more
# than 64 MB. At the largest scale the whole film would take hours and tens of gigabytes:
# that run goes to a pipe and is ended after SECONDS, the peak it reached by then said.
#
# usage: bench/animation_memory.sh [build folder] [seconds]   (default build/release 60)
set -eu

build=${1:-build/release}
seconds=${2:-60}
limit_kb=$((64 * 1024))
if [ ! -x "$build/snirkel" ]; then
  echo "animation_memory.sh: no $build/snirkel; build it first (cmake --build --preset release)" >&2
  exit 2
fi
if [ ! -x /usr/bin/time ]; then
  echo "animation_memory.sh: needs GNU time (/usr/bin/time)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Speed 5: a step every 20001 passes. Right to column 36, down to row 31, then round the
# loop, away from the food in the top-left corner; a note pads the file to exactly 4 MiB.
awk -v most=4194304 'BEGIN {
  s = 20001
  head = "snirkel replay 3\nkey 10 13\nkey 10 53\nkey 10 13\nc 1 786520\n> 1\n" \
         "v " 35 * s "\n> " 30 * s "\n"
  loop = "v " 10 * s "\n< " 8 * s "\n^ " 10 * s "\n> " 8 * s "\n"
  loops = int((most - length(head) - 3) / length(loop))
  printf "%s", head
  for (i = 0; i < loops; ++i) printf "%s", loop
  note = "# "
  for (n = length(head) + loops * length(loop) + 3; n < most; ++n) note = note "-"
  printf "%s\n", note
}' >"$work/largest.replay"
echo "replay: $(wc -c <"$work/largest.replay") bytes"

largest=$("$build/snirkel" --help | sed -n 's/.*--scale N .*(1 to \([0-9]*\)).*/\1/p')
status=0
peak() {
  kb=$1
  what=$2
  awk -v kb="$kb" -v what="$what" -v limit="$limit_kb" 'BEGIN {
    printf "%s: peak %.1f MB (at most %.0f MB)\n", what, kb / 1024, limit / 1024
  }'
  [ "$kb" -le "$limit_kb" ] || status=1
}

start=$(date +%s)
/usr/bin/time -o "$work/time" -f %M "$build/snirkel" --replay "$work/largest.replay" \
  --headless --animation "$work/1.gif" --scale 1 >"$work/said"
took=$(($(date +%s) - start))
peak "$(tail -n 1 "$work/time")" \
  "scale 1, whole: $(wc -c <"$work/1.gif") bytes of GIF in ${took} s ($(cat "$work/said"))"

# Ended by SIGTERM after the seconds, unless it is done by then.
/usr/bin/time -o "$work/time" -f %M timeout -k 10 "$seconds" "$build/snirkel" \
  --replay "$work/largest.replay" --headless --animation /dev/stdout --scale "$largest" \
  2>/dev/null | wc -c >"$work/bytes" || true
peak "$(tail -n 1 "$work/time")" \
  "scale $largest, first ${seconds} s: $(cat "$work/bytes") bytes of GIF"
exit "$status"
