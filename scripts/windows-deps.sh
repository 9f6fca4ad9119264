#!/usr/bin/env bash
# Cross-builds the Windows program's libraries (SDL2, libpng, zlib, giflib, GoogleTest) as static
# mingw-w64 libraries from Debian's own source packages, into a prefix in the build tree.
# The sources are fetched with apt-get source through a private apt configuration made
# here from the system's own Debian entries, so the system's apt setup is left untouched.
# Runs once per build tree: a finished prefix built by this same script is reused.
# Usage: scripts/windows-deps.sh [DIR]   (default: build/windows-deps; the prefix is DIR/prefix)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
dir=$(realpath -m "${1:-build/windows-deps}")
prefix=$dir/prefix
stamp=$prefix/.built-by
script_hash=$(sha256sum "$0" | cut -d' ' -f1)

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$script_hash" ]; then exit 0; fi

host=x86_64-w64-mingw32
jobs=$(nproc)
rm -rf "$prefix" "$dir/build"
mkdir -p "$dir/apt/sources.list.d" "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" \
         "$dir/src" "$dir/build" "$prefix"

# The system's own Debian entries for this release, as source entries. Third-party entries
# (another suite than the release's) are left out: they carry no Debian sources.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=$dir/apt/sources.list.d/debian-src.sources
: >"$sources"
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  awk -v codename="$codename" '
    function flush() {
      if (stanza != "" && types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" codename "(-[a-z]+)?( |$)"))
        print stanza "Types: deb-src\n"
      stanza = ""; types = ""; suites = ""
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); next }
    /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
    { stanza = stanza $0 "\n" }
    END { flush() }' "$file" >>"$sources"
done
list=$dir/apt/sources.list
: >"$list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  awk -v codename="$codename" '
    $1 == "deb" {
      suite = ($2 ~ /^\[/) ? "" : $3
      for (i = 2; i <= NF && suite == ""; i++) if ($i ~ /\]$/) suite = $(i + 2)
      if (suite ~ ("^" codename "(-[a-z]+)?$")) { $1 = "deb-src"; print }
    }' "$file" >>"$list"
done
if ! [ -s "$sources" ] && ! [ -s "$list" ]; then
  echo "windows-deps: no Debian $codename entry in the system's apt sources" >&2
  exit 1
fi

apt_options=(-o "Dir::Etc::sourcelist=$list" -o "Dir::Etc::sourceparts=$dir/apt/sources.list.d"
             -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache"
             -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
             -o "APT::Sandbox::User=root")
echo "windows-deps: fetching the source packages"
apt-get "${apt_options[@]}" update -qq
rm -rf "${dir:?}/src"/*
for package in libsdl2 libpng1.6 zlib giflib; do
  # The newest version first; where a mirror does not carry its sources (security updates
  # are often served apart), the release's own.
  for wanted in "$package" "$package/$codename"; do
    if (cd "$dir/src" && apt-get "${apt_options[@]}" source -qq "$wanted") >"$dir/fetch.log" 2>&1
    then continue 2; fi
    rm -rf "${dir:?}/src/$package"[-_]*
  done
  cat "$dir/fetch.log" >&2
  echo "windows-deps: cannot fetch the sources of $package" >&2
  exit 1
done
source_of() {
  find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

toolchain=$source_dir/cmake/mingw-w64.cmake
cmake_options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
               -DBUILD_SHARED_LIBS=OFF)

echo "windows-deps: zlib"
# Only the static library: its build also makes a DLL and tests, which nothing here wants.
zlib_build=$dir/build/zlib
if ! { cmake -S "$(source_of zlib)" -B "$zlib_build" "${cmake_options[@]}" &&
       cmake --build "$zlib_build" -j "$jobs" --target zlibstatic; } >"$dir/build/zlib.log" 2>&1; then
  tail -n 40 "$dir/build/zlib.log" >&2
  exit 1
fi
mkdir -p "$prefix/include" "$prefix/lib"
cp "$(source_of zlib)/zlib.h" "$zlib_build/zconf.h" "$prefix/include/"
cp "$zlib_build/libzlibstatic.a" "$prefix/lib/libz.a"

build() {  # name, source, cmake options...
  local name=$1 src=$2
  shift 2
  echo "windows-deps: $name"
  if ! { cmake -S "$src" -B "$dir/build/$name" "${cmake_options[@]}" "$@" &&
         cmake --build "$dir/build/$name" -j "$jobs" &&
         cmake --install "$dir/build/$name"; } >"$dir/build/$name.log" 2>&1; then
    tail -n 40 "$dir/build/$name.log" >&2
    exit 1
  fi
}

echo "windows-deps: giflib"
# It builds with a plain Makefile: its library's own sources (the Makefile's SOURCES), one
# by one, into a static library.
gif_src=$(source_of giflib)
gif_build=$dir/build/giflib
mkdir -p "$gif_build"
gif_sources=$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$gif_src/Makefile" | sed -n 's/^SOURCES *= *//p')
if ! (set -e
       for file in $gif_sources; do
         $host-gcc-posix -O2 -c "$gif_src/$file" -I"$gif_src" -o "$gif_build/${file%.c}.o"
       done
       $host-ar rcs "$prefix/lib/libgif.a" "$gif_build"/*.o) >"$gif_build.log" 2>&1; then
  tail -n 40 "$gif_build.log" >&2
  exit 1
fi
cp "$gif_src/gif_lib.h" "$prefix/include/"

build libpng "$(source_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
# Built for size: it is most of the exe. Without its dynamic API, which would let an
# environment variable load another SDL into the program (SDL turns it off only by an edit
# of its header), and without the Direct3D 12 renderer: Direct3D 11 and 9 serve every
# Windows the game runs on.
sdl=$(source_of libsdl2)
sed -i 's/^#define SDL_DYNAMIC_API 1$/#define SDL_DYNAMIC_API 0/' "$sdl/src/dynapi/SDL_dynapi.h"
build sdl2 "$sdl" -DCMAKE_BUILD_TYPE=MinSizeRel -DHAVE_D3D12_H=OFF \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_STATIC_PIC=OFF
build googletest /usr/src/googletest -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON

# Each library's copyright and licences as Debian records them, with the version they are
# of, for the notices the zip carries (cmake/Windows.cmake).
for package in libsdl2 libpng1.6 zlib giflib; do
  doc=$prefix/share/doc/$package
  mkdir -p "$doc"
  cp "$(source_of "$package")/debian/copyright" "$doc/copyright"
  sed -n 's/^Version: *//p' "$dir/src/${package}_"*.dsc | head -n 1 >"$doc/version"
  [ -s "$doc/version" ] || { echo "windows-deps: no version of $package" >&2; exit 1; }
done

echo "$script_hash" >"$stamp"
echo "windows-deps: ready in $prefix"
