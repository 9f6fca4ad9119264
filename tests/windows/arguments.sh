#!/usr/bin/env bash
# The exe takes paths whole whatever their letters: a replay and its state folder in a
# folder named in Greek and CJK letters, which no ANSI code page holds both of, play and
# land as with an ASCII name, and the last screen is saved there under its name; a missing
# one is named right in its error line.
# Usage: arguments.sh WINE_SH PREFIX EXE REPLAY WORK_DIR
set -euo pipefail
wine=$(realpath "$1")
prefix=$(realpath -m "$2")
exe=$(realpath "$3")
replay=$4
work=$5
# Wine makes the wide command line from the Linux one by the locale's encoding.
export LC_ALL=C.UTF-8

folder='Λέξη 漢字'
rm -rf "$work"
mkdir -p "$work/ascii" "$work/$folder"
cp "$replay" "$work/ascii/run.replay"
cp "$replay" "$work/$folder/run.replay"
cd "$work"

status=0
fail() {
  echo "arguments.sh: $1" >&2
  status=1
}
# Standard output and error with Windows' line ends taken off, and the exit code.
run() {  # out err code args...
  local out=$1 err=$2 code=$3
  shift 3
  local result=0
  "$wine" run "$prefix" "$exe" "$@" >"$out.raw" 2>"$err.raw" || result=$?
  tr -d '\r' <"$out.raw" >"$out"
  tr -d '\r' <"$err.raw" >"$err"
  echo "$result" >"$code"
}

run ascii.out ascii.err ascii.code --replay ascii/run.replay --headless --state-dir ascii/state \
  --picture ascii/end.png
run named.out named.err named.code --replay "$folder/run.replay" --headless \
  --state-dir "$folder/state" --picture "$folder/end.png"
[ -s ascii.out ] || fail "no result line with an ASCII path: $(cat ascii.err)"
cmp -s ascii.out named.out || fail "result '$(cat named.out)' (error '$(cat named.err)'), not '$(cat ascii.out)'"
cmp -s ascii.code named.code || fail "exit code $(cat named.code), not $(cat ascii.code)"
[ -d "$folder/state/drive_c" ] || fail "no drive in $folder/state"
cmp -s ascii/end.png "$folder/end.png" || fail "no picture in $folder/end.png like ascii/end.png"
listing=$(cd "$folder" && ls -A | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "end.png run.replay state " ] || fail "the folder holds: $listing"
stray=$(ls -A | LC_ALL=C sort | tr '\n' ' ')
[ "$stray" = "$(printf '%s ' ascii ascii.code ascii.err ascii.err.raw ascii.out ascii.out.raw \
  named.code named.err named.err.raw named.out named.out.raw "$folder")" ] ||
  fail "beside the folders: $stray"

run missing.out missing.err missing.code --replay "$folder/none.replay" --headless
printf 'snirkel: %s/none.replay: no such file\n' "$folder" >missing.expected
cmp -s missing.expected missing.err ||
  fail "error line '$(cat missing.err)', not '$(cat missing.expected)'"
[ "$(cat missing.code)" = 2 ] || fail "exit code $(cat missing.code) for a missing replay, not 2"

[ $status = 0 ] && echo "arguments: '$folder' reached the file system whole"
exit $status
