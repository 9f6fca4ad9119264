#!/usr/bin/env bash
# What Explorer shows of a program, read back out of it: the icon at every size Windows asks
# for, the details of Properties, and the manifest Windows starts it by.
# Usage: resources.sh WINDRES EXE ORIGINAL_FILENAME VERSION
set -euo pipefail
windres=$1
exe=$2
name=$3
version=$4
IFS=. read -r major minor patch <<<"$version"

rc=$("$windres" -i "$exe" -O rc)
status=0
fail() {
  echo "resources.sh: $exe: $1" >&2
  status=1
}
has() {  # what, then the lines that must be there as written
  local what=$1 line
  shift
  for line in "$@"; do
    grep -qF -- "$line" <<<"$rc" || fail "$what lacks: $line"
  done
}

# One icon group of 16, 24, 32, 48, 64 and 256 px (256 is written 0), all of 32 bits.
group=$(sed -n '/RT_GROUP_ICON/,/^END/p' <<<"$rc" | grep -o '"\\[0-7]*\\[0-7]*\\000\\000", 1, 32' || true)
expected='"\020\020\000\000", 1, 32
"\030\030\000\000", 1, 32
"\040\040\000\000", 1, 32
"\060\060\000\000", 1, 32
"\100\100\000\000", 1, 32
"\000\000\000\000", 1, 32'
[ "$group" = "$expected" ] || fail "icon group is:
$group"
[ "$(grep -c 'RT_GROUP_ICON \*/$' <<<"$rc")" = 1 ] || fail "not one icon group"

has "version" \
  " FILEVERSION $major, $minor, $patch, 0" \
  " PRODUCTVERSION $major, $minor, $patch, 0" \
  "VALUE \"FileVersion\", \"$version\"" \
  "VALUE \"ProductVersion\", \"$version\"" \
  'VALUE "ProductName", "Snirkel"' \
  "VALUE \"OriginalFilename\", \"$name\"" \
  'VALUE "FileDescription", "Snirkel, a snake game from the early PC era"' \
  'VALUE "LegalCopyright", "Copyright (c) 2026 The Snirkel developers. MIT licence."'

[ "$(grep -c 'RT_MANIFEST \*/$' <<<"$rc")" = 1 ] || fail "not one manifest"
has "manifest" \
  '<requestedExecutionLevel level=""asInvoker"" uiAccess=""false""/>' \
  '<supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>' \
  '<dpiAwareness xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">PerMonitorV2</dpiAwareness>' \
  '<activeCodePage xmlns=""http://schemas.microsoft.com/SMI/2019/WindowsSettings"">UTF-8</activeCodePage>'
# The manifest is XML that a parser takes whole.
manifest=$(sed -n '/RT_MANIFEST \*\/$/,/^END/p' <<<"$rc" | sed '1,2d;$d' |
  sed -e 's/^ *"//' -e 's/\\n"$//' -e 's/""/"/g')
xmllint --noout - <<<"$manifest" || fail "manifest is not well-formed XML"

[ $status = 0 ] && echo "resources: icon 16 to 256 px, version $version, manifest"
exit $status
