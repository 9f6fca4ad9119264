#!/usr/bin/env bash
# The exe runs on a bare Windows: every DLL it imports is one that Windows itself ships.
# Usage: imports.sh OBJDUMP EXE
set -euo pipefail
objdump=$1
exe=$2
allowed=(advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
         setupapi.dll shell32.dll user32.dll version.dll winmm.dll dinput8.dll)
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
if [ -z "$imports" ]; then
  echo "imports.sh: no import table in $exe" >&2
  exit 1
fi
status=0
for dll in $imports; do
  if [[ " ${allowed[*]} " != *" $dll "* ]]; then
    echo "imports.sh: $exe imports $dll, which is not a Windows system DLL" >&2
    status=1
  fi
done
echo "imports: $(echo $imports)"
exit $status
