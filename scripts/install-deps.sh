#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing Snirkel needs.
# Usage: scripts/install-deps.sh [run|test|web]   (default: test, which is a superset)
set -euo pipefail

run_packages=(g++ cmake ninja-build pkg-config gzip libsdl2-dev libpng-dev console-setup-linux)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils evilwm
               appstream desktop-file-utils man-db
               clang libclang-rt-14-dev valgrind)

# The browser page and its tests: Debian's emscripten, Chromium for the tests, Node for both.
# Node may come from elsewhere with npm inside it; Debian's npm is only wanted without one.
web_packages=(emscripten chromium nodejs)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)

packages=("${run_packages[@]}")
if [ "${1:-test}" = test ]; then packages+=("${test_packages[@]}"); fi
if [ "${1:-test}" = test ] || [ "${1:-test}" = web ]; then packages+=("${web_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
