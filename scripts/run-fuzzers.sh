#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time on a copy of its
# committed seed corpus (the replay fuzzer's with tests/replays beside it). Usage: scripts/run-fuzzers.sh [seconds-each]  (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"

cmake --preset fuzz
cmake --build --preset fuzz --target fuzzers

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  name="${fuzzer##*/fuzz_}"
  mkdir -p "$work/$name"
  cp fuzz/corpus/"$name"/* "$work/$name/" 2>/dev/null || true
  # The replay fuzzer starts from the regression replays as well, rather than copies of them.
  if [[ $name == replay ]]; then cp tests/replays/*.replay "$work/$name/"; fi
  echo "fuzzing $name for ${seconds}s"
  # A crash leaves its input in the current folder as crash-*; keep it to add as a test.
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -print_final_stats=1 "$work/$name" >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    echo "fuzzer $name failed" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$work/$name.log" || true
done
