#!/usr/bin/env bash
# install-deps.sh main|tests: the one script that changes the machine. Installs the Debian
# packages a set needs, skipping those already present; runs as root on Debian 12.
#   main   what the main job needs: a compiler, CMake, libpng, the stroke fonts, Pillow to list
#          the pictures
#   tests  the main set and what every test and bench adds: GoogleTest, Google Benchmark, the
#          independent decoders, mingw-w64, wine and the 32-bit libraries, clang, qemu and a
#          kernel for the virtual machine; it also enables the i386 architecture and Debian's
#          source packages (libpng's source for the Windows build), and lets this machine run
#          32-bit Linux programs through qemu's user-mode emulator where its kernel runs none
#          itself
set -euo pipefail
set_name=${1:?usage: install-deps.sh main|tests}
root=$(cd "$(dirname "$0")/.." && pwd)

main_packages=(
  build-essential cmake ninja-build pkg-config libpng-dev zlib1g-dev
  hershey-fonts-data python3 python3-pil
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev time
  libjpeg62-turbo-dev libjpeg-turbo-progs python3-ezdxf python3-matplotlib
  # LibreCAD's dxf2pdf, a column of bench/dxf_renderers_bench.sh
  librecad
  g++-multilib
  # the 32-bit Linux build of rasqet-encode in scripts/check-build-bytes.sh writes PNG too
  libpng-dev:i386 zlib1g-dev:i386
  # the Windows build: zlib for mingw, libpng's Debian source build, wine to run it
  g++-mingw-w64-i686 mingw-w64 libz-mingw-w64-dev dpkg-dev wine wine32:i386
  # clang for the fuzzers and ThreadSanitizer (scripts/check-fuzz-tsan.sh): libFuzzer and the
  # sanitizers' run-times, llvm-symbolizer for their reports
  clang libclang-rt-14-dev llvm
  # where the kernel runs no 32-bit programs: qemu's user-mode emulator for the 32-bit byte
  # check, and a virtual machine for wine (scripts/windows/run-in-vm.sh)
  qemu-user-static qemu-system-x86 linux-image-amd64 busybox-static cpio kmod
)
case "$set_name" in
  main) packages=("${main_packages[@]}") ;;
  tests) packages=("${main_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh main|tests" >&2; exit 2 ;;
esac

# libpng's source package (scripts/windows/build-libpng-mingw.sh): deb-src in the Types of the
# machine's own Debian entries.
sources=/etc/apt/sources.list.d/debian.sources
need_update=0
if [[ $set_name == tests && -f $sources ]] && ! grep -q '^Types:.*deb-src' "$sources"; then
  sed -i 's/^Types: *deb *$/Types: deb deb-src/' "$sources"
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # wine32 and the 32-bit libraries come from the i386 architecture.
  if [[ $set_name == tests ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  need_update=1
fi
((need_update)) && apt-get update -qq
if ((${#missing[@]})); then
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[[ $set_name == tests ]] || exit 0

# 32-bit x86 Linux programs (wine's loader, the 32-bit byte check's build): where the kernel
# runs none itself, binfmt_misc hands them to qemu's user-mode emulator. F: the emulator is
# opened now, so it also serves programs started from other mount namespaces.
binfmt=/proc/sys/fs/binfmt_misc
if [[ $(bash "$root/scripts/i386-probe.sh") == none ]]; then
  [[ -e $binfmt/register ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":rasqet-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" > "$binfmt/register"
  "$root/build/i386-probe/probe" || { echo "install-deps: cannot run 32-bit programs" >&2; exit 1; }
fi
