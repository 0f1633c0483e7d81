#!/usr/bin/env bash
# check_readonly_targets.sh CADHOST_EXE RASQET_DLL: safe saving under wine as a user whom
# permissions bind (as root wine writes a read-only file like any other): run as the user
# nobody, with a wine prefix of its own, when started as root. A read-only file under the
# target's name, and a writable file in a folder that takes no new file, each survive an
# export with an error box and no file beside them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
cadhost=$(realpath "$1") dll=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work" || true' EXIT
mkdir -p "$work/home" "$work/open" "$work/closed"
echo precious > "$work/open/ro.png"
chmod 444 "$work/open/ro.png"
echo precious > "$work/closed/rw.png"
chmod 555 "$work/closed"
run=()
if [[ $(id -u) == 0 ]]; then
  chown -R nobody:nogroup "$work"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
printf '%s\n' 'export "PNG File" Z:'"$work"'/open/ro.png' \
  'export "PNG File" Z:'"$work"'/closed/rw.png' quit > "$work/session.txt"
status=0
(cd "$work/home" && "${run[@]}" env HOME="$work/home" WINEPREFIX="$work/prefix" \
  bash "$root/scripts/windows/wine-run.sh" "$cadhost" --module "$dll" --strict \
  --registry registry.reg --script "$work/session.txt" > "$work/transcript.txt" 2>&1 \
  < /dev/null) || { echo "read-only targets: the host ended with status $?"; status=1; }
# The prefix's wine server saves its registry as it ends, a few seconds after the host: wait
# for it, or the folder's removal races with its writes.
"${run[@]}" env HOME="$work/home" WINEPREFIX="$work/prefix" wineserver -w || true
for file in open/ro.png closed/rw.png; do
  if [[ $(cat "$work/$file") != precious ]]; then
    echo "read-only targets: $file was overwritten"; status=1
  fi
done
boxes=$(grep -c '^error box: ' "$work/transcript.txt" || true)
leftovers=$(find "$work/open" "$work/closed" -type f | wc -l)
if ((boxes != 2 || leftovers != 2)); then
  echo "read-only targets: $boxes error boxes, $leftovers files (2 and 2 expected)"
  tail -n 20 "$work/transcript.txt"
  status=1
fi
grep '^error box: ' "$work/transcript.txt" | tr -d '\r' | sed 's/^/read-only targets: /'
exit $status
