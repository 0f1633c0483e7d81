#!/usr/bin/env bash
# Runs every test: the native tests, the same tests under ASan + UBSan, the check that a
# 32-bit build and every processor path write the same bytes, the Windows cross-build with its
# tests under wine, and the fuzzers and threaded writers in clang's sanitizer builds. Installs
# what it needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" tests
source "$root/scripts/i386.sh"

bash "$root/scripts/build.sh" native
(cd "$root/build/native" && ctest --output-on-failure -j "$(nproc)")

bash "$root/scripts/build.sh" asan
(cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$(nproc)")

bash "$root/scripts/build.sh" win32
echo "Windows cross-build: OK"

# The import table needs no wine. The Windows build at work under wine needs a kernel that
# runs 32-bit programs (wine's loader is one): this one, or else a virtual machine's.
(cd "$root/build/win32" && ctest --output-on-failure -R '^rasqet_dll_imports$')
if [[ $RASQET_I386 == native ]]; then
  bash "$root/scripts/windows/test-windows.sh"
else
  bash "$root/scripts/windows/run-in-vm.sh" bash "$root/scripts/windows/test-windows.sh"
fi

# The 32-bit Linux build's bytes, and the native build's on each path this processor has: the
# 32-bit programs run natively, or through qemu's user-mode emulator where this kernel runs
# none itself.
bash "$root/scripts/check-build-bytes.sh"

# A minute of each fuzzer, and the threaded writers' tests under ThreadSanitizer.
bash "$root/scripts/check-fuzz-tsan.sh"
