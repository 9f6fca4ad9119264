#!/usr/bin/env bash
# Builds the libFuzzer targets (in the asan tree, which is clang's) and runs them side by
# side, each for a bounded time on a copy of its committed seed corpus (the replay fuzzer's
# with tests/replays beside it). Usage: scripts/run-fuzzers.sh [seconds-each]  (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"

cmake --preset asan >/dev/null
cmake --build --preset asan --target fuzzers

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
declare -A pids
for fuzzer in build/asan/fuzz/fuzz_*; do
  name="${fuzzer##*/fuzz_}"
  mkdir -p "$work/$name"
  cp fuzz/corpus/"$name"/* "$work/$name/" 2>/dev/null || true
  # The replay fuzzer starts from the regression replays as well, rather than copies of them.
  if [[ $name == replay ]]; then cp tests/replays/*.replay "$work/$name/"; fi
  # A crash leaves its input in the fuzzer's folder as crash-*; kept to add as a test.
  (cd "$work" && exec "$OLDPWD/$fuzzer" -max_total_time="$seconds" -timeout=5 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$OLDPWD/" "$work/$name" \
    >"$work/$name.log" 2>&1) &
  pids[$name]=$!
done
echo "fuzzing ${!pids[*]} side by side for ${seconds}s each"

status=0
for name in "${!pids[@]}"; do
  if wait "${pids[$name]}"; then
    echo "$name: $(grep -E '^stat::number_of_executed_units' "$work/$name.log" || echo done)"
  else
    tail -n 40 "$work/$name.log" >&2
    echo "fuzzer $name failed" >&2
    status=1
  fi
done
exit $status
