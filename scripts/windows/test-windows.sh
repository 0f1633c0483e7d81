#!/usr/bin/env bash
# The Windows build at work under wine: rasqet.dll's import table and debug link, the host-call
# thunk, the dialog's tab order, every failed save with MinGW's shared libgcc loaded, and
# cadhost.exe's check that a module's routines are stdcall (build/win32's tests), the module's
# whole job in cadhost.exe against the Linux host under --strict, a sheet's frame exported whole
# with both far-edge conventions, exports of 12000 x 9000 and 16000 x 12000 in a 2 GB and a
# large-address-aware host, read-only targets kept as the user nobody, and rasqet-encode's bytes
# against the native build's.
# Needs a kernel that runs 32-bit programs:
# scripts/test.sh runs it in run-in-vm.sh's virtual machine where this one does not.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/i386.sh"
start=$SECONDS
bash "$root/scripts/windows/wine-setup.sh" start
echo "wine prefix ready: $((SECONDS - start)) s"
status=0
(cd "$root/build/win32" && ctest --output-on-failure) || status=1
sessions=$root/tests/standin/cadhost
bash "$sessions/check_cadhost_session.sh" "$root/build/native/standin/cadhost/rasqet-host" \
  "$root/build/native/host/librasqet.so" "$root/build/win32/standin/cadhost/cadhost.exe" \
  "$root/build/win32/host/rasqet.dll" "$sessions"/sessions/*.txt || status=1
bash "$sessions/frame/check_frame.sh" "$root/build/win32/standin/cadhost/cadhost.exe" \
  "$root/build/win32/host/rasqet.dll" wine || status=1
hosts=$root/build/win32/standin/cadhost
bash "$sessions/largeaddress/check_large_exports.sh" "$hosts/cadhost.exe" \
  "$hosts/cadhost-laa.exe" "$root/build/win32/host/rasqet.dll" || status=1
bash "$sessions/readonly/check_readonly_targets.sh" "$hosts/cadhost.exe" \
  "$root/build/win32/host/rasqet.dll" || status=1
bash "$root/scripts/check-build-bytes.sh" wine || status=1
bash "$root/scripts/windows/wine-setup.sh" stop
echo "Windows part under wine: $((SECONDS - start)) s"
exit $status
