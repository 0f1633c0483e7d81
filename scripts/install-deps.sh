#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, skipping those already present.
# Runs as root on a fresh Debian 12 machine.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev zlib1g-dev
  python3 python3-pil
  g++-mingw-w64-i686 mingw-w64 g++-multilib
  # the 32-bit Linux build of rasqet-encode in scripts/check-build-bytes.sh writes PNG too
  libpng-dev:i386 zlib1g-dev:i386
  # the Windows build: zlib for mingw, libpng's Debian source build, wine to run it
  libz-mingw-w64-dev dpkg-dev wine wine32:i386
  # where the kernel runs no 32-bit programs: qemu's user-mode emulator for the 32-bit byte
  # check, and a virtual machine for wine (scripts/run-in-vm.sh)
  qemu-user-static qemu-system-x86 linux-image-amd64 busybox-static cpio kmod
)
# Extra packages named by later parts of the build.
if [[ -f "$(dirname "$0")/extra-packages.txt" ]]; then
  while read -r name; do [[ -n "$name" && "$name" != \#* ]] && packages+=("$name"); done \
    < "$(dirname "$0")/extra-packages.txt"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # wine32 and the 32-bit libraries come from the i386 architecture.
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
