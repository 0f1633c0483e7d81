#!/usr/bin/env bash
# check_frame.sh HOST MODULE [WINE]: exports the A3 frame drawing at 800 x 600 with each of the
# host's far-edge conventions and checks that the frame is whole. With WINE set to "wine" the
# host is cadhost.exe with rasqet.dll, run under wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
host=$(realpath "$1") module=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for edge in exclusive inclusive; do
  mkdir -p "$work/$edge"
  run=("$host")
  [[ ${3:-} == wine ]] && run=(bash "$root/scripts/windows/wine-run.sh" "$host")
  (cd "$work/$edge" && "${run[@]}" --module "$module" --registry registry.reg --strict \
    --drawing "$here/a3-frame.dxf" --far-edge "$edge" --script "$here/session.txt" \
    > transcript.txt 2>&1 < /dev/null) || { echo "frame ($edge): host failed"; status=1; }
  echo -n "far edge $edge: "
  /usr/bin/python3 "$here/check_frame.py" "$work/$edge/frame.png" 800 600 || status=1
done
exit $status
