#!/usr/bin/env bash
# The main job: the stand-in CAD host loads the module with its built-in sample drawing (a
# two-room floor plan) and runs a session that writes pictures into out/: a section as PNG
# (WBS), another as progressive JPEG (WBSM), the whole drawing through "JPEG File", "PNG File"
# and SAVEBMP, a black-and-white section with blank margins, and the whole drawing at
# 4000 x 3000 (drawn in four bands). Installs the main set of packages and builds the host
# and the module first (build/main).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" main
bash "$root/scripts/build.sh" main
out="$root/out"
mkdir -p "$out"
# Each run starts from the module's default settings.
rm -f "$out/registry.reg"

echo "== rasqet-host session (built-in sample drawing; percentages left out)"
cd "$root"
"$root/build/main/standin/cadhost/rasqet-host" --strict --registry "$out/registry.reg" <<'SESSION' |
# Settings: 1024 x 768 of our own rather than the clipboard's size.
JPEGOPT
click 1010
set 1000 1024
set 1001 768
ok
# The left room as PNG, picked with two corners and named in the save dialog.
WBS
0,0
9,10
out/section-left-room.png
# The right room as progressive JPEG, the name typed first.
JPEGOPT
click 1004
ok
WBSM
out/section-right-room.jpg
9,0
@7,10
# The whole drawing in each format.
export "JPEG File" out/drawing.jpg
export "PNG File" out/drawing.png
SAVEBMP
out/drawing.bmp
# Black and white, with the margins around the section left blank.
JPEGOPT
click 1012
click 2015
ok
WBSM
out/section-black-and-white.png
-1,-1.5
17,11
# The whole drawing at 4000 x 3000: four bands of 750 rows.
JPEGOPT
click 2015
click 1011
set 1000 4000
set 1001 3000
ok
export "PNG File" out/drawing-4000x3000.png
quit
SESSION
  grep -v '^status: \(Saving\|Preparing\) .*%$'

echo "== written into out/"
/usr/bin/python3 - "$out" <<'LIST'
import os, sys
from PIL import Image
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if name.endswith((".png", ".jpg", ".bmp")):
        path = os.path.join(folder, name)
        with Image.open(path) as image:
            print(f"{name:32} {os.path.getsize(path):>10} bytes  {image.width} x {image.height}"
                  f"  {image.format} {image.mode}")
LIST
