#!/usr/bin/env bash
# Every C++ file of the tree as .clang-format lays it out. Lists the files that differ and
# how to mend them; `scripts/check-format.sh --fix` rewrites them in place. The layout is
# Debian 12's clang-format (14): another version may lay out a few lines differently.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh test)" >&2
  exit 1
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.inc')
if [[ ${1:-} == --fix ]]; then
  clang-format -i -- "${files[@]}"
  exit 0
fi

unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run -Werror -- "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if ((${#unformatted[@]} > 0)); then
  printf 'check-format: not laid out as .clang-format says:\n' >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: scripts/check-format.sh --fix mends them" >&2
  exit 1
fi
