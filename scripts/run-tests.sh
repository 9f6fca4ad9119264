#!/usr/bin/env bash
# Builds and runs every test: the layering rule, the release build (gcc, warnings as
# errors), a clang build with warnings as errors, the whole suite again under the address
# and undefined-behaviour sanitizers, the threaded tests under the thread sanitizer, the
# Debian package, the Windows program under Wine, each fuzzer for a bounded time, the
# browser page in a headless Chromium, every replay on all three hosts, and the layout.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each folder includes only what its rule allows: the game never sees a host, the hosts
# never see each other.
scripts/check-layering.sh

cmake --preset release
cmake --build --preset release
ctest --preset release
# The tone through real sound servers, one server at a time: their 20 ms and 110 ms are
# what a player's machine gives, not one shared with a whole suite.
ctest --preset sound

# Built only: what clang warns of that gcc does not.
cmake --preset clang
cmake --build --preset clang

# The Debian package: built by dpkg-buildpackage, lintian, its files, its program in a window.
ctest --preset package

# Not the sound servers' tests (label sound): they hold the program to times of 20 ms and
# 110 ms, which a sanitized build on a busy machine does not keep.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# The tests that run other threads beside the game's (the audio callback, the window).
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

# The Windows program, cross-built with mingw-w64, and its tests under Wine.
make test-windows

scripts/run-fuzzers.sh "${FUZZ_SECONDS:-60}"

# The browser page in a headless Chromium: its own build with emscripten, then tests/web.
if ! make test-web; then
  echo "run-tests: the browser tests failed (make test-web)" >&2
  exit 1
fi

# Every regression replay on the Linux program, the Windows one under Wine and the page: the
# same line, checkpoint and last picture on each, in one table (all three are built by now).
tests/cross_host/cross_host_table.py linux windows page

# Last, so that a file laid out wrongly never hides a failing test.
scripts/check-format.sh
