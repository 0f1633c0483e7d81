# Sourced by the scripts that run wine: the prefix (build/wine unless WINEPREFIX names
# another), wine's messages off, and without wine's menu builder and its .NET and HTML
# engines (not needed, slow to start); require_native_i386 from scripts/i386.sh. Expects
# $root, the repository.
export WINEPREFIX=${WINEPREFIX:-$root/build/wine} WINEDEBUG=-all
export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
source "$root/scripts/i386.sh"
