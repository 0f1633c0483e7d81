# Sourced by the scripts that run wine: the prefix (build/wine unless WINEPREFIX names
# another), wine's messages off, and without wine's menu builder and its .NET and HTML
# engines (not needed, slow to start). Expects $root, the repository.
export WINEPREFIX=${WINEPREFIX:-$root/build/wine} WINEDEBUG=-all
export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'

# Ends the calling script where the kernel runs no 32-bit programs (wine's loader is one):
# there it must run inside scripts/run-in-vm.sh's virtual machine.
require_native_i386() {
  if [[ $(bash "$root/scripts/enable-i386.sh") != native ]]; then
    echo "$1: this kernel runs no 32-bit programs; use scripts/run-in-vm.sh" >&2
    exit 1
  fi
}
