#!/usr/bin/env bash
# The package's files, each with its mode and owner, held against the list of what it should
# hold. Usage: check_files.sh PACKAGE.deb EXPECTED
set -euo pipefail
listed=$(dpkg-deb --contents "$1" |
  awk '{ line = $1 " " $2; for (i = 6; i <= NF; ++i) line = line " " $i; print line }' |
  LC_ALL=C sort -k 3)
if ! diff -u "$2" - <<<"$listed"; then
  echo "check_files: $1 does not hold what $2 says (- expected, + in the package)" >&2
  exit 1
fi
