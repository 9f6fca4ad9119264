#!/usr/bin/env bash
# The player's README.txt in the zip reads in Notepad: CR LF at every line's end, plain
# ASCII, no line wider than a small window, and it is the player's (the console companion,
# the files' place, the licence), not the developers' Markdown.
# Usage: readme.sh ZIP FOLDER VERSION
set -euo pipefail
readme=$(unzip -p "$1" "$2/README.txt")
status=0
fail() {
  echo "readme.sh: README.txt: $1" >&2
  status=1
}
[ -n "$readme" ] || fail "empty or missing"
bare=$(tr -d '\r' <<<"$readme" | wc -l)
crlf=$(grep -c $'\r$' <<<"$readme" || true)
[ "$bare" = "$crlf" ] || fail "$crlf of $bare lines end in CR LF"
! LC_ALL=C grep -qP '[^\x09\x0a\x0d\x20-\x7e]' <<<"$readme" || fail "not plain ASCII"
[ "$(tr -d '\r' <<<"$readme" | awk 'length > 78' | wc -l)" = 0 ] || fail "lines over 78 columns"
for line in "Version $3." "snirkel.com" "%LOCALAPPDATA%\\Snirkel\\" "MIT licence" "F11"; do
  grep -qF -- "$line" <<<"$readme" || fail "does not say $line"
done
for markdown in '```' '](' 'make run' 'apt'; do
  ! grep -qF -- "$markdown" <<<"$readme" || fail "holds the developers' $markdown"
done
[ $status = 0 ] && echo "readme: $bare lines for players, CR LF"
exit $status
