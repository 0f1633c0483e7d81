#!/usr/bin/env bash
# Builds libpng for the 32-bit Windows build, which Debian does not package for mingw: from
# Debian's own source package (its patches, security fixes among them, applied by
# dpkg-source), as a static library against mingw's zlib, installed into build/mingw-libpng.
# The result is kept: a second run with the same version does nothing.
# Needs Debian's source packages enabled (scripts/install-deps.sh tests does it); as any user.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=1.6.39-2+deb12u5
dest="$root/build/mingw-libpng"
stamp="$dest/.built-$version"
[[ -f $stamp ]] && exit 0

work="$root/build/libpng-source"
rm -rf "$work" "$dest"
mkdir -p "$work"
(cd "$work" && apt-get source --download-only -qq "libpng1.6=$version" >/dev/null)
(cd "$work" && sha256sum --quiet -c "$root/scripts/windows/libpng-source.sha256")
(cd "$work" && dpkg-source -x ./*.dsc source >/dev/null 2>&1)

cmake -S "$work/source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$dest" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >/dev/null
cmake --build "$work/build" >/dev/null
cmake --install "$work/build" >/dev/null
touch "$stamp"
echo "libpng $version for mingw: $dest"
