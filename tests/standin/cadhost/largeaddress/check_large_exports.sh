#!/usr/bin/env bash
# check_large_exports.sh CADHOST_EXE CADHOST_LAA_EXE RASQET_DLL: the whole sample drawing at
# 12000 x 9000 and 16000 x 12000 (the host's clipboard size) as PNG and JPEG, in the 2 GB host
# and in the large-address-aware one, under wine. Each export either writes a whole file of
# that size (read back by Pillow) or says why in an error box and leaves no file; the host
# never crashes (status 0 under --strict).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dll=$(realpath "$3")
status=0
for host in "$1" "$2"; do
  host=$(realpath "$host")
  for size in 12000x9000 16000x12000; do
    for format in PNG JPEG; do
      case=$(basename "$host" .exe)-$size-$format
      mkdir -p "$work/$case"
      extension=$( [[ $format == PNG ]] && echo png || echo jpg )
      printf 'export "%s File" big.%s\nquit\n' "$format" "$extension" > "$work/$case/session.txt"
      code=0
      (cd "$work/$case" && bash "$root/scripts/windows/wine-run.sh" "$host" --module "$dll" \
        --registry registry.reg --strict --clipboard "$size" --script session.txt \
        > transcript.txt 2>&1 < /dev/null) || code=$?
      if ((code != 0)); then
        echo "$case: the host ended with status $code"; tail -3 "$work/$case/transcript.txt"; status=1; continue
      fi
      if [[ -f $work/$case/big.$extension ]]; then
        if /usr/bin/python3 - "$work/$case/big.$extension" "${size%x*}" "${size#*x}" <<'CHECK'
import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
name, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with Image.open(name) as picture:
    picture.load()
    sys.exit(0 if picture.size == (width, height) else 1)
CHECK
        then echo "$case: written whole"; else echo "$case: a broken file"; status=1; fi
      elif grep -q '^error box: ' "$work/$case/transcript.txt"; then
        echo "$case: refused: $(grep -m1 -A0 'error box: ' "$work/$case/transcript.txt" | tr -d '\r')"
      else
        echo "$case: no file and no message"; status=1
      fi
    done
  done
done
exit $status
