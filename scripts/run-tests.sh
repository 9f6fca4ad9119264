#!/usr/bin/env bash
# Builds and runs every test (`make test`, and CI): the layering rule, the release build (gcc,
# warnings as errors) and its suite, the tone through real sound servers, the whole suite
# again under the address and undefined-behaviour sanitizers built by clang (warnings as
# errors), the window tests under the thread sanitizer, each fuzzer for a bounded time, the
# Windows program under Wine, the browser page in Chromium, Firefox and WebKit, the Debian
# package, every replay on all three hosts, and the layout. The packages are installed first
# by the Makefile (scripts/install-deps.sh test).
#
# Steps that wait on real time (real sound servers, fuzzers with a time limit) run beside the
# builds rather than after them; each step prints its time, and the run ends with a table of
# them, failed or not.
set -euo pipefail
cd "$(dirname "$0")/.."
logs=build/test-logs
mkdir -p "$logs"
now() { date +%s; }
run_start=$(now)
steps=()
declare -A began took state pid

table() {
  echo
  echo "make test: the steps' times (seconds of the whole run's clock)"
  printf '  %-16s %6s %6s  %s\n' step start took result
  for name in "${steps[@]}"; do
    printf '  %-16s %6s %6s  %s\n' "$name" "${began[$name]}" "${took[$name]:--}" \
      "${state[$name]:-running}"
  done
  printf '  %-16s %6s %6s\n' whole 0 $(($(now) - run_start))
}
# A process and everything below it, the deepest first.
end_tree() {
  local child
  for child in $(pgrep -P "$1"); do end_tree "$child"; done
  kill -TERM "$1" 2>/dev/null || true
}
# However the run ends, a step left in the background ends with it, and the table is shown.
finish() {
  local code=$?
  for name in "${steps[@]}"; do
    if [[ -n ${pid[$name]:-} ]]; then end_tree "${pid[$name]}"; fi
  done
  table
  for name in "${steps[@]}"; do
    [[ ${state[$name]:-} == passed ]] || code=1
  done
  exit $code
}
trap finish EXIT

# step NAME COMMAND...: runs in the foreground; its output goes by as it comes. A failed step
# fails the run at its end, after the steps that do not need it.
step() {
  local name=$1
  shift
  steps+=("$name")
  began[$name]=$(($(now) - run_start))
  echo "=== $name: $*"
  local start
  start=$(now)
  if "$@"; then state[$name]=passed; else state[$name]=FAILED; fi
  took[$name]=$(($(now) - start))
  echo "=== $name: ${state[$name]} in ${took[$name]} s"
}

# beside NAME COMMAND...: starts in the background, its output kept in build/test-logs/NAME.log
# until `joined NAME` waits for it and shows it.
beside() {
  local name=$1
  shift
  steps+=("$name")
  began[$name]=$(($(now) - run_start))
  echo "=== $name (beside the next steps): $*"
  (
    set +e
    "$@" >"$logs/$name.log" 2>&1
    echo "$? $(now)" >"$logs/$name.end"
  ) &
  pid[$name]=$!
}
joined() {
  local name=$1
  wait "${pid[$name]}" || true
  pid[$name]=
  local code end
  read -r code end <"$logs/$name.end"
  took[$name]=$((end - run_start - began[$name]))
  cat "$logs/$name.log"
  if [[ $code == 0 ]]; then state[$name]=passed; else state[$name]=FAILED; fi
  echo "=== $name: ${state[$name]} in ${took[$name]} s"
}

# needs NAME: what follows cannot run without NAME's build, so a failed build ends the run.
needs() {
  [[ ${state[$1]} == passed ]] || exit 1
}

# Each folder includes only what its rule allows: the game never sees a host, the hosts never
# see each other.
step layering scripts/check-layering.sh

step release-build sh -c 'cmake --preset release >/dev/null && cmake --build --preset release'
needs release-build
step release-tests ctest --preset release
# The tone through real PulseAudio and PipeWire servers, each case with its own servers and
# runtime folder, so the cases run side by side: their limits tell a server that holds the
# game up from a busy machine. Not beside a build: SDL's own PipeWire driver, which has no
# real-time priority here, broke tones off beside compilers on two cores, while two busy
# loops beside leave every tone whole.
step sound ctest --preset sound

# Clang's build: its warnings as errors, the whole suite under the address and undefined
# behaviour sanitizers, and the fuzzers, each for a bounded time, side by side.
step asan-build sh -c 'cmake --preset asan >/dev/null && cmake --build --preset asan'
needs asan-build
beside fuzzers scripts/run-fuzzers.sh "${FUZZ_SECONDS:-60}"
step asan-tests ctest --preset asan
joined fuzzers

# The tests that run other threads beside the game's (the speaker's, the window's).
step tsan-build sh -c 'cmake --preset tsan >/dev/null &&
                       cmake --build --preset tsan --target snirkel_window_tests'
needs tsan-build
step tsan-tests ctest --preset tsan

# The Windows program, cross-built with mingw-w64; its unit suite and its window under Wine
# run beside the page's build and the package's.
step windows-build sh -c 'scripts/windows-deps.sh && cmake --preset windows >/dev/null &&
                          cmake --build --preset windows'
needs windows-build
beside windows-tests sh -c 'ctest --preset windows && ctest --preset wine-window'

# The browser page, built with emscripten.
step web-build sh -c 'cmake --preset web >/dev/null && cmake --build --preset web &&
                      cmake --preset play >/dev/null &&
                      cmake --build --preset play --target snirkel_web_replay'
needs web-build

# The Debian package: built by dpkg-buildpackage, lintian, its files, its program in a window.
step package ctest --preset package

# tests/web plays the page in the three engines, its tone through a real PulseAudio: after
# the builds, as the sound cases run.
step web-tests sh -c 'cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund &&
                      npm test'
joined windows-tests

# Every regression replay on the Linux program, the Windows one under Wine and the page: the
# same line, checkpoint and last picture on each, in one table (all three are built by now).
step cross-host tests/cross_host/cross_host_table.py linux windows page

# Last, so that a file laid out wrongly never hides a failing test.
step format scripts/check-format.sh
