#!/usr/bin/env bash
# Builds the Debian package from debian/ with dpkg-buildpackage, in a copy of the tree, so
# that the tree stays clean: snirkel_VERSION_amd64.deb and its build records land in OUTDIR.
# Usage: scripts/build-deb.sh [OUTDIR]   (default: build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/deb}")

# One version: the build's, which debian/changelog must repeat.
version=$(sed -n 's/^project(snirkel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
packaged=$(dpkg-parsechangelog -S Version)
if [ -z "$version" ] || [ "$version" != "$packaged" ]; then
  echo "build-deb: debian/changelog says '$packaged', CMakeLists.txt says '$version'" >&2
  exit 1
fi

# The files git knows of, as they are now, without anything a build left behind; outside a
# git checkout, every file but the builds.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -path ./build -prune -o -type f -print0
  fi
}
work="$out/src"
rm -rf "$work"
mkdir -p "$work/snirkel-$version"
sources | tar -c --null -T - --ignore-failed-read 2>/dev/null | tar -x -C "$work/snirkel-$version"

# Debian builds packages without a network; so does this, where the kernel lets it.
offline=()
if unshare --net --map-root-user true 2>/dev/null; then
  offline=(unshare --net --map-root-user)
else
  echo "build-deb: cannot take the network away here; building with it" >&2
fi

(cd "$work/snirkel-$version" && "${offline[@]}" dpkg-buildpackage -b -us -uc -Jauto)

arch=$(dpkg --print-architecture)
mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out"/
rm -rf "$work"
echo "$out/snirkel_${version}_${arch}.deb"
