#!/usr/bin/env bash
# dialog-picture.sh [OUTPUT.png]: a picture of the options dialog as a CAD user gets it: the
# real rasqet.dll in cadhost.exe under wine, drawn by wine's X11 driver on an Xvfb screen, in
# a wine desktop window so that wine draws the dialog's frame and caption itself. Writes
# docs/options-dialog.png unless told otherwise.
# Needs the Windows build (scripts/build.sh win32), the packages xvfb and imagemagick, and a
# kernel that runs 32-bit programs; elsewhere run it as
#   bash scripts/windows/run-in-vm.sh bash scripts/windows/dialog-picture.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
output=$(realpath -m "${1:-$root/docs/options-dialog.png}")
for package in xvfb imagemagick; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    { echo "dialog-picture: the package $package is missing" >&2; exit 1; }
done
# A prefix of its own: the tests' prefix has the null display driver.
WINEPREFIX=$root/build/wine-x11
source "$root/scripts/windows/wine-env.sh"
require_native_i386 dialog-picture
export DISPLAY=:91
work=$(mktemp -d)
Xvfb "$DISPLAY" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
if [[ ! -f $WINEPREFIX/.rasqet-ready ]]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.rasqet-ready"
fi

# The dialog with the settings a user sees first, kept on the screen while it is taken.
printf '%s\n' 'event 3' JPEGOPT 'show 120' cancel quit > "$work/session.txt"
(cd "$work" && wine explorer /desktop=rasqet,360x320 "$root/build/win32/standin/cadhost/cadhost.exe" \
  --module "$root/build/win32/host/rasqet.dll" --registry registry.reg --script session.txt \
  >/dev/null 2>&1 &)
for ((i = 0; i < 240; ++i)); do
  xwininfo -root -tree 2>/dev/null | grep -q '"JPEG and PNG Options"' && break
  sleep 1
done
xwininfo -root -tree | grep -q '"JPEG and PNG Options"' ||
  { echo "dialog-picture: the dialog did not come up" >&2; exit 1; }
sleep 5  # until wine has painted every control
desktop=$(xwininfo -root -tree | awk '/"rasqet/ { print $1; exit }')
import -window "$desktop" "$work/desktop.png"
# The dialog alone: the part of the desktop window that is not its background.
convert "$work/desktop.png" -trim +repage "$output"
echo "dialog-picture: wrote $output"
