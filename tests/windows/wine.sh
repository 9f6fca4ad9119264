#!/usr/bin/env bash
# The one way the tests start Wine: a prefix of their own, no dialogs, no debug noise.
#   wine.sh fresh PREFIX         a new prefix in PREFIX, ready to run programs
#   wine.sh run PREFIX EXE ARGS  runs EXE there; its exit code is this script's
#   wine.sh stop PREFIX          ends what still runs there
set -euo pipefail
command=$1
export WINEPREFIX=$(realpath -m "$2")
shift 2
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here is .NET or a web page, and asking would need a display.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# A home of the prefix's own: Wine links the user's Desktop, Pictures and the rest to the
# home's folders, and the real user's must be out of the tests' reach. Its Pictures is there
# before the prefix is made, so that Wine links the prefix's to it as to a real one.
export HOME=$WINEPREFIX/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
# The 64-bit loader itself: Debian's wine wrapper asks for a 32-bit Wine it does not need.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

case "$command" in
  fresh)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX" "$HOME/Pictures"
    # Ready once wineboot and all it started have ended, and so has the server.
    if ! DISPLAY= wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1; then
      cat "$WINEPREFIX.log" >&2
      exit 1
    fi
    wineserver -w
    ;;
  run)
    exec "$wine" "$@"
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "wine.sh: unknown command $command" >&2
    exit 2
    ;;
esac
