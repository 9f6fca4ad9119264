#!/bin/sh
# Instructions per main-loop pass: two runs of the headless game that differ only in how
# many main-loop passes they make, counted with perf where the CPU's counters can be read
# and with callgrind elsewhere; the difference divided by the difference in passes.
# With --whole, also the average over a whole game at the top speed, steps included.
#
# usage: bench/pass_instructions.sh [--whole] [path/to/snirkel_autopilot_run]
set -eu

whole=no
if [ "${1:-}" = "--whole" ]; then
  whole=yes
  shift
fi
run=${1:-build/release/snirkel_autopilot_run}
if [ ! -x "$run" ]; then
  echo "pass_instructions.sh: no $run; build it first (cmake --build --preset release)" >&2
  exit 2
fi

# Both counts stay within the first step of level 1, which comes at pass 20005.
few=2000
many=20000

if perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
  counter=perf
else
  command -v valgrind >/dev/null || { echo "pass_instructions.sh: neither perf counters nor valgrind" >&2; exit 2; }
  counter=callgrind
fi

# Instructions the whole process runs, in user space; its output goes to $out.
out=/dev/null
instructions() {
  if [ "$counter" = perf ]; then
    perf stat -x, -e instructions:u "$@" 2>&1 >"$out" | awk -F, '/instructions/ { print $1 }'
  else
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >"$out" |
      awk '/Collected :/ { print $NF }'
  fi
}

a=$(instructions "$run" --idle "$few")
b=$(instructions "$run" --idle "$many")
[ -n "$a" ] && [ -n "$b" ] || { echo "pass_instructions.sh: no count from $counter" >&2; exit 1; }
awk -v a="$a" -v b="$b" -v n=$((many - few)) -v c="$counter" 'BEGIN {
  printf "main-loop pass: %.1f instructions (%s, %d passes: %d instructions)\n", (b - a) / n, c, n, b - a
}'

if [ "$whole" = yes ]; then
  out=$(mktemp)
  trap 'rm -f "$out"' EXIT
  w=$(instructions "$run")
  passes=$(sed -n 's/^won: \([0-9]*\) passes.*/\1/p' "$out")
  [ -n "$passes" ] || { echo "pass_instructions.sh: the whole game was not won:" >&2; cat "$out" >&2; exit 1; }
  awk -v w="$w" -v p="$passes" -v c="$counter" 'BEGIN {
    printf "whole game: %.1f instructions a pass, steps and autopilot included (%s, %d passes)\n", w / p, c, p
  }'
fi
