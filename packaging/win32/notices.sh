#!/usr/bin/env bash
# The zip's notices: the copyright and licences of every library linked into the programs,
# each one's whole Debian copyright file, so that the notices follow the libraries built.
# Usage: notices.sh OUT [NAME DOC]...
#   DOC is a folder holding `copyright` and `version` (scripts/windows-deps.sh), or
#   dpkg:PACKAGE for an installed Debian package's /usr/share/doc/PACKAGE/copyright.
set -euo pipefail
out=$1
shift
{
  echo "Snirkel for Windows: notices"
  echo
  echo "snirkel.exe and snirkel.com carry these libraries inside them. Each one's copyright"
  echo "and licences follow as Debian, from whose packages they were built, records them."
  echo
  for ((i = 1; i <= $#; i += 2)); do
    name=${!i}
    echo "  - $name"
  done
} >"$out.new"
while [ $# -gt 0 ]; do
  name=$1 doc=$2
  shift 2
  if [[ $doc == dpkg:* ]]; then
    package=${doc#dpkg:}
    version=$(dpkg-query -W -f='${Version}' "$package")
    copyright=/usr/share/doc/$package/copyright
  else
    package=$(basename "$doc")
    version=$(cat "$doc/version")
    copyright=$doc/copyright
  fi
  if ! [ -s "$copyright" ]; then
    echo "notices.sh: no copyright file for $name at $copyright" >&2
    rm -f "$out.new"
    exit 1
  fi
  {
    echo
    echo "=============================================================================="
    echo "$name (Debian package $package $version)"
    echo "=============================================================================="
    echo
    cat "$copyright"
  } >>"$out.new"
done
mv "$out.new" "$out"
