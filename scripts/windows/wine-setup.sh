#!/usr/bin/env bash
# Prepares wine for the Windows build's tests, once per build tree:
# - wine's loader is a 32-bit Linux program: on a kernel that runs none, run this and what
#   uses wine inside run-in-vm.sh's virtual machine (qemu's user-mode emulator, which serves
#   the 32-bit byte check, runs wine too slowly and unreliably);
# - the wine prefix lives in build/wine, with the null display driver, so that dialogs work
#   without a display.
# - "wine-setup.sh start" also opens one wine session for all the tests that follow: a
#   persistent wine server, with wine's own start-up (wineboot and its services) done once,
#   so that each test's program start skips it; "wine-setup.sh stop" ends it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/windows/wine-env.sh"
prefix=$WINEPREFIX
if [[ ${1:-} == stop ]]; then
  wineserver -k 2>/dev/null || true
  exit 0
fi

require_native_i386 wine-setup
/usr/lib/wine/wine --version >/dev/null || { echo "wine-setup: cannot run wine" >&2; exit 1; }

# The null display driver (the registry value HKCU\Software\Wine\Drivers "Graphics"), written
# into the stopped prefix's user.reg: "wine reg add" would cost another slow program start.
# "disable" in .update-timestamp keeps wine from updating the prefix at later starts.
use_null_display() {
  printf '\n[Software\\\\Wine\\\\Drivers] 0\n"Graphics"="null"\n' >> "$1/user.reg"
  echo disable > "$1/.update-timestamp"
}

if [[ ! -f $prefix/.rasqet-ready ]]; then
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  echo "wine-setup: creating the wine prefix $prefix"
  # wineboot's status is not the prefix's: on a loaded machine it has ended with 53 (a service
  # slow to start) after making a whole prefix. The prefix's registry says it is there.
  wineboot -i >/dev/null 2>&1 || echo "wine-setup: wineboot -i ended with status $?"
  wineserver -w
  [[ -f $prefix/system.reg ]] || { echo "wine-setup: no prefix was made" >&2; exit 1; }
  use_null_display "$prefix"
  touch "$prefix/.rasqet-ready"
fi

if [[ ${1:-} == start ]]; then
  # A server of this prefix that runs already is kept (wineserver then exits with status 2).
  wineserver -p 2>/dev/null || true
  wineboot >/dev/null 2>&1 </dev/null
fi
