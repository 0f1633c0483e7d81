#!/usr/bin/env bash
# Runs every test: the native tests, the same tests under ASan + UBSan, the check that a
# 32-bit build writes the same bytes, and the Windows cross-build with its tests under wine.
# Installs what it needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

bash "$root/scripts/build.sh" native
(cd "$root/build/native" && ctest --output-on-failure -j "$(nproc)")

bash "$root/scripts/build.sh" asan
(cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$(nproc)")

bash "$root/scripts/build.sh" win32
echo "Windows cross-build: OK"

# Both 32-bit checks need 32-bit programs to run: natively, or through qemu's emulator where
# this kernel runs none itself.
i386=$(bash "$root/scripts/enable-i386.sh")

# The Windows build at work under wine: rasqet.dll's import table, the host-call thunk and
# the dialog's tab order, the module's whole job in cadhost.exe against the Linux host, and
# rasqet-encode's bytes. Under emulation wine takes about an hour (a new prefix, minutes per
# program start), more than a CI run allows beside the rest: there it runs only when asked
# with RASQET_WINE_TESTS=1. The import table is checked without wine either way.
(cd "$root/build/win32" && ctest --output-on-failure -R '^rasqet_dll_imports$')
if [[ $i386 == native || ${RASQET_WINE_TESTS:-} == 1 ]]; then
  windows_start=$SECONDS
  bash "$root/scripts/wine-setup.sh" start
  (cd "$root/build/win32" && ctest --output-on-failure)
  bash "$root/tests/windows/check_cadhost_session.sh" "$root/build/native/standin/rasqet-host" \
    "$root/build/native/host/librasqet.so" "$root/build/win32/standin/cadhost.exe" \
    "$root/build/win32/host/rasqet.dll" "$root/tests/windows/sessions/whole-job.txt"
  bash "$root/scripts/check-build-bytes.sh" wine
  bash "$root/scripts/wine-setup.sh" stop
  echo "Windows part under wine: $((SECONDS - windows_start)) s"
else
  echo "Windows part under wine: skipped; this kernel runs 32-bit programs only under" \
    "emulation (set RASQET_WINE_TESTS=1 to run it anyway, about an hour)"
fi

bash "$root/scripts/check-build-bytes.sh"
