#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS]: runs a program of the Windows build under wine, in the
# prefix scripts/windows/wine-setup.sh made, with wine's own messages off.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/windows/wine-env.sh"
exec wine "$@"
