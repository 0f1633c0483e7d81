#!/usr/bin/env bash
# check_calling_convention.sh CADHOST_EXE CONVENTION_MODULE_DLL
# cadhost.exe under wine runs session.txt with the test module, whose routines of each kind
# the host calls are wrong once and right once: the host must warn about exactly the wrong
# ones, each once, and so end with status 3 under --strict.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
cadhost=$(realpath "$1") module=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected='the start-up routine is not stdcall: it took 4 bytes of arguments off the stack, not 0
the event hook is not stdcall: it took 0 bytes of arguments off the stack, not 4
the handler of ONEARG is not stdcall: it took 4 bytes of arguments off the stack, not 0
the step handler of "Name:" is not stdcall: it took 0 bytes of arguments off the stack, not 12
the DLScan callback is not stdcall: it took 0 bytes of arguments off the stack, not 16
the routine of export "Wrong File" is not stdcall: it took 4 bytes of arguments off the stack, not 0
the set-up routine of dialog IDD_CONVENTION is not stdcall: it took 4 bytes of arguments off the stack, not 0
the change routine of control 100 is not stdcall: it took 4 bytes of arguments off the stack, not 0'

status=0
(cd "$work" && bash "$root/scripts/windows/wine-run.sh" "$cadhost" --strict --module "$module" \
  --resources "$here/conventionmodule.rc" --registry registry.reg --script "$here/session.txt" \
  < /dev/null > transcript.txt 2>&1) || status=$?
tr -d '\r' < "$work/transcript.txt" > "$work/transcript.lf"
warned=$(sed -n 's/^warning: //p' "$work/transcript.lf")
if [[ $status -ne 3 || "$warned" != "$expected" ]]; then
  echo "exit status $status (expected 3); warnings (< given, > expected):"
  diff <(echo "$warned") <(echo "$expected") || true
  echo "transcript:"
  cat "$work/transcript.lf"
  exit 1
fi
echo "each wrong routine warned about once, the right ones not"
