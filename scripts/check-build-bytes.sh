#!/usr/bin/env bash
# check-build-bytes.sh [m32|wine]
# Output bytes must not depend on the build: encodes the same pictures with every JPEG and BMP
# setting family (and PNG levels, under wine) through the native x86-64 rasqet-encode and
# another build of it, and compares the files byte for byte.
#   m32   a 32-bit x86 (SSE2) Linux build of rasqet-encode (the default); the native build
#         also encodes the table again on each narrower path this processor has (RASQET_CPU:
#         scalar, sse2, avx below avx512), which must give the bytes of its widest
#   wine  the Windows build (build.sh win32) under wine: rasqet-encode.exe itself for one
#         case, the whole table through encode_batch.exe, which runs the same option parsing
#         and writers in one process (each program start under wine costs seconds in an
#         emulated machine); needs a kernel that runs 32-bit programs (run-in-vm.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native="$root/build/native/tools/rasqet-encode"
other=${1:-m32}
png_levels=()
case "$other" in
  m32)
    dir="$root/build/m32"
    CFLAGS=-m32 CXXFLAGS=-m32 LDFLAGS=-m32 cmake -S "$root" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DRASQET_TESTS=OFF -DRASQET_BENCH=OFF >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target rasqet-encode >/dev/null
    narrow="$dir/tools/rasqet-encode" ;;
  wine)
    bash "$root/scripts/windows/wine-setup.sh"
    # Both link libpng 1.6.39 with Debian's patches and zlib 1.2.13.
    png_levels=(1 -1 9) ;;
  *) echo "usage: check-build-bytes.sh [m32|wine]" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -std=c++17 -o "$work/images" "$root/bench/jpeg_bench_images.cpp"
"$work/images" "$work/cad.ppm" "$work/photo.ppm" 401 403
inputs=("$work/cad.ppm" "$work/photo.ppm")
# Odd sizes cut from both (a single pixel, less than an MCU, a partial MCU row and column of
# every sampling and of the colour conversion's groups) and a small grey file. The largest
# only where the other build runs natively or under qemu's user-mode emulator: under wine in
# an emulated machine every pixel is dear.
crops=("1x1+200+200" "17x9+150+141")
if [[ $other == m32 ]]; then crops+=("257x265+71+63"); fi
python3 - "$work" "${crops[@]}" <<'PYTHON'
import sys
work, crops = sys.argv[1], sys.argv[2:]
def cut(name, x, y, w, h):
    # jpeg_bench_images writes "P6\n<width> <height>\n255\n" and the samples.
    _, size, _, pixels = open(f"{work}/{name}.ppm", "rb").read().split(b"\n", 3)
    width = int(size.split()[0])
    return b"".join(pixels[3 * ((y + r) * width + x):3 * ((y + r) * width + x + w)]
                    for r in range(h))
for name in ("cad", "photo"):
    for crop in crops:
        size, x, y = crop.split("+")
        w, h = map(int, size.split("x"))
        with open(f"{work}/{name}-{size}.ppm", "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (w, h) + cut(name, int(x), int(y), w, h))
with open(f"{work}/photo-grey.pgm", "wb") as out:
    out.write(b"P5\n61 37\n255\n" + cut("photo", 120, 90, 61, 37)[1::3])  # green
PYTHON
for crop in "${crops[@]}"; do
  inputs+=("$work/cad-${crop%%+*}.ppm" "$work/photo-${crop%%+*}.ppm")
done
inputs+=("$work/photo-grey.pgm")

# The paths RASQET_CPU names that this processor has, but its widest: the table's first
# encoding takes that one.
levels=()
if [[ $other == m32 ]]; then
  report="$root/build/native/tests/Graphics/JPEGsource/cpu_paths_report"
  widest=$(env -u RASQET_CPU "$report" | tail -n 1)
  for level in scalar sse2 avx avx512; do
    if [[ $level != "$widest" && $(RASQET_CPU=$level "$report" | tail -n 1) == "$level" ]]; then
      levels+=("$level")
    fi
  done
  echo "processor paths: ${levels[*]} $widest (the widest unless RASQET_CPU says otherwise)"
fi

settings=(
  "" "--progressive" "-q 1" "-q 2" "-q 33" "-q 66" "-q 100"
  "--grayscale" "--grayscale --progressive" "--restart-rows 1" "--restart-rows 3 -q 90"
  "--sampling 2x2,1x1,1x1" "--sampling 2x1,1x1,1x1 --progressive" "--sampling 4x2,1x1,1x1"
  "--progressive --scan 2:0:2 --scan 12:0:1 --scan 2:5:3 --scan 2:63:1 --scan 4:63:13 --scan 8:63:0"
  "--comment rasqet"
)
# The cases: options and output extension, one a line.
cases=()
for options in "${settings[@]}"; do cases+=("$options|jpg"); done
for bits in 16 24 32; do cases+=("--bmp-bits $bits|bmp"); done
for level in "${png_levels[@]}"; do cases+=("--png-level $level|png"); done

n=0
: > "$work/jobs.txt"
for input in "${inputs[@]}"; do
  for entry in "${cases[@]}"; do
    options=${entry%|*} extension=${entry##*|}
    n=$((n + 1))
    # shellcheck disable=SC2086  # options are words
    env -u RASQET_CPU "$native" $options "$input" "$work/a$n.$extension"
    for level in "${levels[@]}"; do
      # shellcheck disable=SC2086
      RASQET_CPU=$level "$native" $options "$input" "$work/a$n-$level.$extension"
    done
    if [[ $other == m32 ]]; then
      # shellcheck disable=SC2086
      "$narrow" $options "$input" "$work/b$n.$extension"
    else
      echo "$options $input $work/b$n.$extension" >> "$work/jobs.txt"
    fi
    echo "$(basename "$input") $options" > "$work/case$n.txt"
  done
done
if [[ $other == wine ]]; then
  bash "$root/scripts/windows/wine-run.sh" "$root/build/win32/tools/rasqet-encode.exe" \
    "$work/cad.ppm" "$work/exe.jpg"
  if cmp -s "$work/a1.jpg" "$work/exe.jpg"; then echo "rasqet-encode.exe: same bytes"; else
    echo "rasqet-encode.exe: differs from the native build" >&2
    exit 1
  fi
  bash "$root/scripts/windows/wine-run.sh" "$root/build/win32/tests/encode_batch.exe" \
    "$work/jobs.txt"
fi

passed=0 failed=0
for ((i = 1; i <= n; i++)); do
  a=$(ls "$work/a$i".*) b=${a/\/a$i./\/b$i.}
  if cmp -s "$a" "$b"; then passed=$((passed + 1)); else
    failed=$((failed + 1))
    echo "differs between builds: $(cat "$work/case$i.txt")" >&2
  fi
  for level in "${levels[@]}"; do
    if cmp -s "$a" "${a/\/a$i./\/a$i-$level.}"; then passed=$((passed + 1)); else
      failed=$((failed + 1))
      echo "differs on the $level path: $(cat "$work/case$i.txt")" >&2
    fi
  done
done
# Numbers a 32-bit build could wrap (a width of 2^32 + 1 read as 1, a bit depth of 2^32 + 24
# read as 24) must be refused there as in the native build, with exit status 2. (Not under
# wine, where each of these program starts would cost minutes; encode_batch cannot tell.)
if [[ $other == m32 ]]; then
  printf 'P6\n4294967297 1\n255\nabc' >"$work/wide.ppm"
  for encoder in "$native" "$narrow"; do
    for args in "$work/wide.ppm $work/w.jpg" "--bmp-bits 4294967320 --sample $work/w.bmp"; do
      status=0
      # shellcheck disable=SC2086  # args are words
      "$encoder" $args 2>/dev/null || status=$?
      if ((status == 2)); then passed=$((passed + 1)); else
        failed=$((failed + 1))
        echo "not refused with status 2 (got $status): $(basename "$encoder") $args" >&2
      fi
    done
  done
fi
echo "build-independent bytes ($other): $passed passed, $failed failed"
((failed == 0))
