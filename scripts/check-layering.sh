#!/usr/bin/env bash
# The dependency rule, one line a folder, checked on every include of the tree. Dependencies
# point one way, app -> replay -> host -> game -> machine -> files, and picture beside host
# (for the desktop host and the replay):
#   files/           only itself: the host's file services sit under everything else.
#   files/<host>/    (posix, win32) files/ and itself, never the other host's variant.
#   machine/         itself and files/: the PC the game calls, with no host in it.
#   game/            itself and machine/, and only the C++ library: no platform header.
#   host/            (the loop, the session, the pads) itself, game/, machine/, files/;
#                    no SDL or emscripten header and none of the hosts below it.
#   host/<kind>/     (desktop, web, headless) itself, host/, machine/, files/, and picture/
#                    for the desktop; never another host, the game, the replay or app/. SDL
#                    only in desktop/, emscripten only in web/.
#   picture/         itself, machine/ and files/, and libpng and giflib: no host, no game.
#   replay/          itself, host/, game/, machine/, files/, and picture/ for the GIF of a
#                    run: no host below host/, no app/.
#   app/, tools/, tests/ (with its players and probes), bench/, fuzz/: anything.
# A folder with C++ files that no rule names is refused, so a new one is never left unchecked.
# Everywhere, a win32/ folder's variants are included only from their own folder's variants.
# Prints each include that breaks a rule and fails; silent when all is well.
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

# rule FOLDER LEVEL SYSTEM ALLOWED...: every "quoted" include of FOLDER's files (only its own
# level when LEVEL is "top") names a header in one of the ALLOWED folders (not below it), or
# is one of the ALLOWED generated files; SYSTEM says which
# <angle> includes may be: "std" only the C++ and C library (no slash, no .h but the C ones'
# own), "any" anything but SDL and emscripten, "sdl" or "emscripten" that one too, "png"
# libpng too.
ruled=()
rule() {
  local folder=$1 level=$2 system=$3
  shift 3
  ruled+=("$folder $level")
  local hit where name ok allowed
  while IFS= read -r hit; do
    where=${hit%:*} name=${hit##*:}
    case $name in
      \<*)
        case $name in
          \<SDL*) [[ $system == sdl ]] || complain "$where" "$folder/ includes SDL: $name" ;;
          \<emscripten*)
            [[ $system == emscripten ]] || complain "$where" "$folder/ includes $name" ;;
          \<png.h\>) [[ $system == png ]] || complain "$where" "$folder/ includes $name" ;;
          \<*/* | \<*.h\>)
            if [[ $system == std ]]; then
              complain "$where" "$folder/ includes a platform header: $name"
            fi
            ;;
        esac
        ;;
      *)
        name=${name#\"} name=${name%\"} ok=false
        for allowed in "$@"; do
          if [[ $name == "$allowed" || ${name%/*} == "$allowed" ]]; then ok=true; fi
        done
        $ok || complain "$where" "$folder/ includes \"$name\", which its rule does not allow"
        ;;
    esac
  done < <(includes "$folder" "$level")
}

rule files top any files version.h
rule files/posix all any files files/posix
rule files/win32 all any files files/win32
rule machine all any machine files font_cp437.inc version.h
rule game all std game machine
rule host top any host game machine files
rule host/desktop all sdl host/desktop host/desktop/win32 host machine files picture
rule host/web all emscripten host/web host machine files
rule host/headless all any host/headless host machine files
rule picture all png picture picture/win32 machine files
rule replay all any replay host game machine files picture
for folder in app tools tests bench fuzz; do ruled+=("$folder all"); done

# Every folder with C++ files, tracked or not, under a rule.
while IFS= read -r dir; do
  known=false
  for entry in "${ruled[@]}"; do
    folder=${entry% *} level=${entry#* }
    if [[ $dir == "$folder" || ($level == all && $dir == "$folder"/*) ]]; then known=true; fi
  done
  $known || complain "$dir/" "has C++ files and no rule in scripts/check-layering.sh"
done < <(find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o -type f \
           \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -printf '%h\n' |
         sed 's|^\./||' | sort -u)

# A Windows variant's own header (a win32/ folder's) is for Windows-only files alone.
for folder in app bench files game host machine picture replay tests tools; do
  while IFS= read -r hit; do
    where=${hit%:*} name=${hit##*:}
    if [[ $name == \"*/win32/* && $where != */win32/* ]]; then
      complain "$where" "includes $name, a Windows variant's own header, outside win32/"
    fi
  done < <(includes "$folder")
done

exit $status
