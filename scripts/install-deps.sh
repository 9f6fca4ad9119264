#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing Snirkel needs.
# Usage: scripts/install-deps.sh [run|test|web|deb|windows]   (default: test, which is a superset)
# Every name here is one that each current Debian release has: nothing is pinned to one.
set -euo pipefail

run_packages=(g++ cmake ninja-build pkg-config gzip libsdl2-dev libpng-dev libgif-dev
              zlib1g-dev console-setup-linux)
# The tone's own stream to PulseAudio and PipeWire's PulseAudio server.
run_packages+=(libpulse-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils evilwm
               appstream desktop-file-utils man-db
               xdg-utils shared-mime-info libfile-mimeinfo-perl
               clang clang-format valgrind)
# The cross-host table reads the hosts' pictures with Python's zlib, apart from our PNG writer.
test_packages+=(python3)
# A compositor that runs with no screen, for the window tests under Wayland.
test_packages+=(weston)
# strace, to end the program at each system call of a checkpoint's write in turn.
test_packages+=(strace)
# The sound servers that the sound tests start of their own, and their clients (pactl, parec);
# WirePlumber will not run without a session bus, so the tests start a dbus-daemon too; and
# ALSA's plugin that takes an ALSA program's sound to PulseAudio.
test_packages+=(pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber
                dbus-daemon libasound2-plugins)

# The Debian package: dpkg-buildpackage, debhelper and lintian.
deb_packages=(build-essential debhelper dpkg-dev fakeroot lintian)

# The browser page and its tests: Debian's emscripten, Node for both, and the three engines
# the tests play the page in: Chromium, Firefox ESR, and WebKitGTK's MiniBrowser through its
# WebDriver (which brings the WebKitGTK library and MiniBrowser), under Xvfb.
# Node may come from elsewhere with npm inside it; Debian's npm is only wanted without one.
web_packages=(emscripten chromium firefox-esr webkit2gtk-driver xvfb nodejs)
# The page's tone is recorded from a PulseAudio of the test's own, by the sound tests'
# fixture (built in the release tree, which wants the test and bench libraries): the
# server, parec, and GStreamer's sink for it, which WebKitGTK plays through.
web_packages+=(pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio libgtest-dev libgmock-dev
               libbenchmark-dev)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)

# The Windows program: Debian's mingw-w64 and the tools that fetch and unpack Debian's
# sources of its libraries; Wine to test it.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  mingw-w64-x86-64-dev dpkg-dev xz-utils googletest zip unzip cmake ninja-build)
windows_test_packages=(wine wine64 libxml2-utils)

mode=${1:-test}
packages=("${run_packages[@]}")
if [ "$mode" = test ]; then packages+=("${test_packages[@]}" "${windows_test_packages[@]}"); fi
if [ "$mode" = test ] || [ "$mode" = windows ]; then packages+=("${windows_packages[@]}"); fi
if [ "$mode" = test ] || [ "$mode" = web ]; then packages+=("${web_packages[@]}"); fi
if [ "$mode" = test ] || [ "$mode" = deb ]; then packages+=("${deb_packages[@]}"); fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
updated=false

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

update_once() {
  if [ "$updated" = false ]; then "${sudo[@]}" apt-get update -qq; updated=true; fi
}

install_missing() {
  local missing=()
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  update_once
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"

# The sanitizer and fuzzer runtimes belong to one clang version: the one installed.
if [ "$mode" = test ]; then
  major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  runtime="libclang-rt-$major-dev"
  if [ -n "$major" ] && ! installed "$runtime"; then
    update_once
    # Older releases keep them in libclang-common-N-dev, which clang already brings.
    if apt-cache show "$runtime" >/dev/null 2>&1; then install_missing "$runtime"; fi
  fi
fi
