#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS]: runs a program of the Windows build under wine, in the
# prefix scripts/wine-setup.sh made, with wine's own messages off.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Without wine's menu builder and its .NET and HTML engines: not needed, slow to start.
export WINEPREFIX=${WINEPREFIX:-$root/build/wine} WINEDEBUG=-all
export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
exec wine "$@"
