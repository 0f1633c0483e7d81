#!/usr/bin/env bash
# i386-probe.sh: says how this machine runs 32-bit x86 Linux programs (wine's loader, the
# 32-bit byte check's build): "native" (the kernel runs them), "emulated" (qemu's user-mode
# emulator, registered by scripts/install-deps.sh tests) or "none". Changes nothing on the
# machine; the probe program is compiled once into build/i386-probe and kept. Scripts take
# the answer from RASQET_I386 (scripts/i386.sh), so that it is asked once per run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -e /proc/sys/fs/binfmt_misc/rasqet-i386 ]]; then
  echo emulated
  exit 0
fi
probe=$root/build/i386-probe/probe
if [[ ! -x $probe ]]; then
  mkdir -p "$(dirname "$probe")"
  printf 'int main(void) { return 0; }\n' > "$probe.c"
  cc -m32 -static -o "$probe" "$probe.c" 2>/dev/null || cc -m32 -o "$probe" "$probe.c"
fi
if "$probe" 2>/dev/null; then echo native; else echo none; fi
