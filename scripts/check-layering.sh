#!/usr/bin/env bash
# The dependency rule, checked on every include of the tree:
#   game/            includes only game/, the console's core (console/*.h) and the standard
#                    library: no platform header, no backend.
#   console/*        the core: only itself, its generated tables and the C/C++ libraries;
#                    no SDL or emscripten header, no backend, nothing of game/ or app/.
#   console/<host>/  a backend (sdl, web, headless, posix, win32): the core and itself only,
#                    never another backend, game/ or app/.
# Prints each include that breaks it and fails; silent when all is well.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
complain() {
  echo "$1: $2" >&2
  status=1
}

# Every include of the C++ files under $1 (not below it when $2 is "top"), as file:line:name
# with the name still in its quotes or angle brackets.
includes() {
  local depth=()
  [[ ${2:-} == top ]] && depth=(-maxdepth 1)
  find "$1" "${depth[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 |
    xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include' |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^">]*[">]).*/\1:\2/'
}

while IFS= read -r hit; do
  where=${hit%:*} name=${hit##*:}
  case $name in
    \"game/*.h\") ;;
    \"console/*/*\") complain "$where" "game/ includes a backend: $name" ;;
    \"console/*.h\") ;;
    \<*/*\> | \<*.h\>) complain "$where" "game/ includes a platform header: $name" ;;
    \<*\>) ;;
    *) complain "$where" "game/ includes $name, outside game/ and console/" ;;
  esac
done < <(includes game)

while IFS= read -r hit; do
  where=${hit%:*} name=${hit##*:}
  case $name in
    \<SDL* | \<emscripten*) complain "$where" "the console core includes $name" ;;
    \"console/*/*\") complain "$where" "the console core includes a backend: $name" ;;
    \"console/*\" | \"font_cp437.inc\" | \"version.h\" | \<*\>) ;;
    *) complain "$where" "the console core includes $name, outside console/" ;;
  esac
done < <(includes console top)

for backend in console/*/; do
  backend=${backend%/}
  while IFS= read -r hit; do
    where=${hit%:*} name=${hit##*:}
    case $name in
      \"$backend/*\") ;;
      \"console/*/*\") complain "$where" "${backend#console/} includes another backend: $name" ;;
      \"console/*\" | \"font_cp437.inc\" | \"version.h\" | \<*\>) ;;
      *) complain "$where" "${backend#console/} includes $name, outside the console" ;;
    esac
  done < <(includes "$backend")
done

exit $status
