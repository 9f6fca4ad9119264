#!/usr/bin/env bash
# Builds and runs every test: the release build, the whole suite again under the address
# and undefined-behaviour sanitizers, the threaded tests under the thread sanitizer, the
# Debian package, each fuzzer for a bounded time, and the browser page in a headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

# The game's rules never see the platform.
if grep -rn --include='*.h' --include='*.cpp' -E '#include [<"]SDL' game/; then
  echo "game/ must not include SDL" >&2
  exit 1
fi

cmake --preset release
cmake --build --preset release
ctest --preset release

# The Debian package: built by dpkg-buildpackage, lintian, its files, its program in a window.
ctest --preset package

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# The tests that run other threads beside the game's (the audio callback, the window).
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

scripts/run-fuzzers.sh "${FUZZ_SECONDS:-60}"

# The browser page in a headless Chromium: its own build with emscripten, then tests/web.
if ! make test-web; then
  echo "run-tests: the browser tests failed (make test-web)" >&2
  exit 1
fi
