#!/usr/bin/env bash
# check_cadhost_session.sh RASQET_HOST LIBRASQET CADHOST_EXE RASQET_DLL SESSION...
# Runs the sessions one after another (a restart of the host between two) with the Linux
# stand-in host and its module, and with cadhost.exe and rasqet.dll under wine, each host in
# a fresh folder with a fresh registry that its sessions share. Both hosts run with --strict,
# and every run must end with status 0: no warning (cadhost.exe also checks that each of the
# module's routines it calls is stdcall). The transcripts must agree line for line (wine's
# CR LF and the folders' names aside); the pictures written are compared pixel by pixel, and
# the share of equal pixels is reported.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
host=$(realpath "$1") module=$(realpath "$2") cadhost=$(realpath "$3") dll=$(realpath "$4")
shift 4
work=${RASQET_SESSION_DIR:-$(mktemp -d)}
mkdir -p "$work/linux" "$work/wine"

for session in "$@"; do
  session=$(realpath "$session")
  for side in linux wine; do echo "session $(basename "$session"):" >> "$work/$side/transcript.txt"; done
  (cd "$work/linux" && "$host" --strict --module "$module" --registry registry.reg \
    --script "$session" >> transcript.txt 2>&1 < /dev/null) ||
    echo "rasqet-host: exit status $?" >> "$work/linux/transcript.txt"
  (cd "$work/wine" && bash "$root/scripts/windows/wine-run.sh" "$cadhost" --strict \
    --module "$dll" --registry registry.reg --script "$session" >> transcript.txt 2>&1 \
    < /dev/null) ||
    echo "rasqet-host: exit status $?" >> "$work/wine/transcript.txt"
done

# The same session names its folders and module differently on the two systems.
winedir='Z:'$(sed 's|/|\\\\|g' <<< "$work/wine")
normalise() {
  tr -d '\r' < "$1" | sed -e "s|$winedir|DIR|g" -e "s|$work/linux|DIR|g" -e 's|\\|/|g' \
    -e "s|^loaded module .*|loaded module|"
}
status=0
if grep -h "exit status" "$work/linux/transcript.txt" "$work/wine/transcript.txt"; then
  echo "a host ended with a status other than 0 (transcripts in $work)"
  status=1
fi
if ! diff <(normalise "$work/linux/transcript.txt") <(normalise "$work/wine/transcript.txt") \
    > "$work/transcript.diff"; then
  echo "transcripts differ (< Linux, > wine):"
  cat "$work/transcript.diff"
  status=1
fi
/usr/bin/python3 "$here/compare_pictures.py" "$work/linux" "$work/wine" || status=1
echo "session folders: $work"
exit $status
