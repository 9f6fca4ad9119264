#!/usr/bin/env bash
# The layering check on a scratch copy of the tree: clean as it is, refused once a folder with
# C++ files and no rule (a new host) is added, naming that folder.
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$source_dir" && git ls-files -z -- '*.h' '*.cpp' '*.inc' scripts/check-layering.sh) |
  (cd "$source_dir" && tar -c --null -T -) | tar -x -C "$scratch"

if ! "$scratch/scripts/check-layering.sh"; then
  echo "FAIL: the check refuses the tree as it is" >&2
  exit 1
fi
mkdir -p "$scratch/host/terminal"
echo '#include "host/host_loop.h"' >"$scratch/host/terminal/terminal_host.cpp"
if said=$("$scratch/scripts/check-layering.sh" 2>&1); then
  echo "FAIL: a new folder with no rule passed the check" >&2
  exit 1
fi
if [[ $said != *"host/terminal/: has C++ files and no rule"* ]]; then
  echo "FAIL: the check did not name the new folder; it said: $said" >&2
  exit 1
fi
echo "refused: $said"
