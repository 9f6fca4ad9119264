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
# and each image as its entry says: 32-bit bitmaps with no compression, and at 256 px an
# 8-bit RGBA PNG (colour type 6), the one kind of PNG Windows reads in an icon. windres
# writes the images as 32-bit little-endian words.
images=$(awk '
function word(text,   v, i) {
  sub(/L$/, "", text); sub(/^0x/, "", text); v = 0
  for (i = 1; i <= length(text); i++) v = v * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
  return v
}
function swapped(w) {  # a big-endian value in a little-endian word
  return w % 256 * 16777216 + int(w / 256) % 256 * 65536 + int(w / 65536) % 256 * 256 + int(w / 16777216)
}
/ 3 \/\* RT_ICON \*\/$/ { reading = 1; n = 0; next }
reading && /^BEGIN/ { next }
reading {
  gsub(/[ ,]+/, " ")
  for (i = 1; i <= NF && n < 7; i++) w[n++] = word($i)
  if (n < 7) next
  reading = 0
  if (w[0] == 40)
    printf "bitmap %dx%d, %d bits, compression %d\n", w[1], w[2] / 2, int(w[3] / 65536), w[4]
  else if (w[0] == 1196314761)
    printf "png %dx%d, depth %d, colour type %d\n", swapped(w[4]), swapped(w[5]), w[6] % 256,
           int(w[6] / 256) % 256
  else
    printf "an image of neither kind\n"
}' <<<"$rc")
expected='bitmap 16x16, 32 bits, compression 0
bitmap 24x24, 32 bits, compression 0
bitmap 32x32, 32 bits, compression 0
bitmap 48x48, 32 bits, compression 0
bitmap 64x64, 32 bits, compression 0
png 256x256, depth 8, colour type 6'
[ "$images" = "$expected" ] || fail "icon images are:
$images"

has "version" \
  " FILEVERSION $major, $minor, $patch, 0" \
  " PRODUCTVERSION $major, $minor, $patch, 0" \
  "VALUE \"FileVersion\", \"$version\"" \
  "VALUE \"ProductVersion\", \"$version\"" \
  'VALUE "ProductName", "Snirkel"' \
  "VALUE \"OriginalFilename\", \"$name\"" \
  'VALUE "FileDescription", "Snirkel"' \
  'VALUE "Comments", "A snake game from the early PC era"' \
  'VALUE "LegalCopyright", "Copyright (c) 2026 The Snirkel developers. MIT licence."'

[ "$(grep -c 'RT_MANIFEST \*/$' <<<"$rc")" = 1 ] || fail "not one manifest"
has "manifest" \
  '<requestedExecutionLevel level=""asInvoker"" uiAccess=""false""/>' \
  '<supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>' \
  '<dpiAwareness xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">PerMonitorV2</dpiAwareness>' \
  '<activeCodePage xmlns=""http://schemas.microsoft.com/SMI/2019/WindowsSettings"">UTF-8</activeCodePage>' \
  '<longPathAware xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">true</longPathAware>' \
  'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' \
  'publicKeyToken=""6595b64144ccf1df""'
# The manifest is XML that a parser takes whole.
manifest=$(sed -n '/RT_MANIFEST \*\/$/,/^END/p' <<<"$rc" | sed '1,2d;$d' |
  sed -e 's/^ *"//' -e 's/\\n"$//' -e 's/""/"/g')
xmllint --noout - <<<"$manifest" || fail "manifest is not well-formed XML"

[ $status = 0 ] && echo "resources: icon 16 to 256 px in 32 bits, version $version, manifest"
exit $status
