#!/usr/bin/env bash
# Lets this machine run 32-bit x86 Linux programs (wine's loader, the 32-bit byte check's
# build). Where the kernel runs none itself, binfmt_misc hands them to qemu's user-mode
# emulator (qemu-user-static). Prints "native" or "emulated". Needs root for binfmt_misc.
set -euo pipefail
binfmt=/proc/sys/fs/binfmt_misc
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main(void) { return 0; }\n' > "$probe/p.c"
cc -m32 -static -o "$probe/p" "$probe/p.c" 2>/dev/null || cc -m32 -o "$probe/p" "$probe/p.c"
if [[ -e $binfmt/rasqet-i386 ]]; then
  echo emulated
  exit 0
fi
if "$probe/p" 2>/dev/null; then
  echo native
  exit 0
fi
[[ -e $binfmt/register ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
# 32-bit x86 ELF executables and shared objects; F: the emulator is opened now, so it also
# serves programs started from other mount namespaces.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf '%s' ":rasqet-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" > "$binfmt/register"
"$probe/p" || { echo "enable-i386: cannot run 32-bit programs" >&2; exit 1; }
echo emulated
