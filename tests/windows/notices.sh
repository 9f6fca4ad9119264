#!/usr/bin/env bash
# The zip's NOTICES.txt carries the licence of every library linked into the programs, each
# in its own part under its heading, and reads in Notepad (CR LF).
# Usage: notices.sh ZIP FOLDER
set -euo pipefail
notices=$(unzip -p "$1" "$2/NOTICES.txt" | tr -d '\r')
crlf=$(unzip -p "$1" "$2/NOTICES.txt" | grep -c $'\r$' || true)
status=0
fail() {
  echo "notices.sh: NOTICES.txt: $1" >&2
  status=1
}
[ -n "$notices" ] || fail "empty or missing"
[ "$(wc -l <<<"$notices")" = "$crlf" ] || fail "not every line ends in CR LF"
# The part under a heading that starts with $1: up to the next heading's rule.
part() {
  awk -v name="$1" '
    /^=+$/ { rule++; next }
    rule % 2 == 1 { inside = index($0, name) == 1; next }
    inside' <<<"$notices"
}
# Each library, the Debian package it came from, and words of its own licence.
while IFS='|' read -r name package words; do
  heading=$(grep -m1 "^$name (Debian package $package " <<<"$notices" || true)
  [ -n "$heading" ] || fail "no heading for $name from $package"
  grep -qF -- "$words" <<<"$(part "$name (")" || fail "$name's part lacks: $words"
done <<'TABLE'
SDL2|libsdl2|This software is provided 'as-is', without any express or implied
libpng|libpng1.6|Here is the copyright and license for libpng:
zlib|zlib|Jean-loup Gailly and Mark Adler
giflib|giflib|Copyright: (C) 1997 Eric S. Raymond
The mingw-w64 runtime and its thread library, winpthreads|mingw-w64-x86-64-dev|Files: mingw-w64-libraries/winpthreads/*
The GCC runtime: libstdc++ and libgcc|g++-mingw-w64-x86-64-posix|GCC RUNTIME LIBRARY EXCEPTION
TABLE
[ $status = 0 ] && echo "notices: SDL2, libpng, zlib, giflib, mingw-w64, GCC's runtime"
exit $status
