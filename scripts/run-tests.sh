#!/usr/bin/env bash
# Builds and runs every test: the release build, then the whole suite again under the
# address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release
cmake --build --preset release
ctest --preset release

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# The game's rules never see the platform.
if grep -rn --include='*.h' --include='*.cpp' -E '#include [<"]SDL' game/; then
  echo "game/ must not include SDL" >&2
  exit 1
fi
