#!/usr/bin/env bash
# JPEG speed of rasqet-encode against libjpeg-turbo's cjpeg at matched settings, on two
# 4000 x 3000 rasters: a CAD line drawing on a flat background and a photo-like picture of
# gradients and noise. Every row of the table runs once per round, rasqet-encode and cjpeg
# side by side, for several rounds; the figures are medians. Prints for each row the time
# ratio rasqet / cjpeg in wall time (the goal's measure) and in processor time (user + system,
# which other programs on a busy machine move less), rasqet-encode's peak resident memory,
# then the encoder's own per-stage times.
#
#   bash bench/jpeg_bench.sh [rounds]        (default 9)
#
# Environment (besides RASQET_THREADS, which the script sets itself): RASQET_ENCODE (default build/native/tools/rasqet-encode), RASQET_OTHER (a
# second rasqet-encode, such as an older build, timed in the same rounds and shown as its own
# ratio), JPEG_STAGES (default build/native/bench/jpeg_stages), CJPEG (default cjpeg),
# BENCH_DIR for the rasters and outputs (default $TMPDIR/rasqet-jpeg-bench), BENCH_WIDTH and
# BENCH_HEIGHT (default 4000 and 3000).
#
# The settings: rasqet-encode keeps full chrominance unless told otherwise and always builds
# optimal Huffman tables, so cjpeg gets -optimize and -sample 1x1 for the 1x1 rows; its default
# sampling is 2x2. The progressive rows give cjpeg rasqet-encode's default scan plan as a scans
# file: DC of all three components, then AC 1-63 of each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-9}
encoder=${RASQET_ENCODE:-$root/build/native/tools/rasqet-encode}
other=${RASQET_OTHER:-}
stages=${JPEG_STAGES:-$root/build/native/bench/jpeg_stages}
cjpeg=${CJPEG:-cjpeg}
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/rasqet-jpeg-bench}
width=${BENCH_WIDTH:-4000}
height=${BENCH_HEIGHT:-3000}
time_tool=/usr/bin/time

for tool in "$cjpeg" c++; do
  command -v "$tool" >/dev/null || { echo "jpeg_bench: $tool not found" >&2; exit 2; }
done
[[ -x $time_tool ]] || { echo "jpeg_bench: $time_tool not found (package 'time')" >&2; exit 2; }
for program in "$encoder" ${other:+"$other"}; do
  if [[ ! -x $program ]]; then
    echo "jpeg_bench: $program not found; build it with: bash scripts/build.sh native" >&2
    exit 2
  fi
done
mkdir -p "$dir"

# The rasters, made once per size by a small deterministic generator.
generator=$dir/jpeg_bench_images
if [[ ! -x $generator || $generator -ot $root/bench/jpeg_bench_images.cpp ]]; then
  c++ -O2 -std=c++17 -o "$generator" "$root/bench/jpeg_bench_images.cpp"
fi
cad=$dir/cad-${width}x${height}.ppm
photo=$dir/photo-${width}x${height}.ppm
if [[ ! -s $cad || ! -s $photo || $cad -ot $generator ]]; then
  "$generator" "$cad" "$photo" "$width" "$height"
fi
scans=$dir/default-progressive.scans
cat >"$scans" <<'EOF'
0,1,2: 0-0, 0, 0;
0: 1-63, 0, 0;
1: 1-63, 0, 0;
2: 1-63, 0, 0;
EOF

# The rows: name, rasqet-encode options, cjpeg options.
rows=(
  "baseline 1x1|--quality 75|-quality 75 -optimize -sample 1x1"
  "baseline 2x2|--quality 75 --sampling 2x2,1x1,1x1|-quality 75 -optimize"
  "progressive 1x1|--quality 75 --progressive|-quality 75 -sample 1x1 -scans $scans"
)

# timed KEY OUTPUT COMMAND...: one run; appends "wall cpu peak-KiB" to $dir/KEY.times. The
# wall time is the shell's own, in milliseconds (time's is in hundredths of a second).
timed() {
  local key=$1 output=$2 TIMEFORMAT=%3R
  shift 2
  if ! { time "$time_tool" -f '%U %S %M' -o "$dir/time.txt" "$@" >"$output" \
    2>"$dir/stderr.txt"; } 2>"$dir/wall.txt"; then
    echo "jpeg_bench: failed: $*" >&2
    cat "$dir/stderr.txt" >&2
    exit 1
  fi
  awk -v wall="$(cat "$dir/wall.txt")" '{ printf "%s %.3f %d\n", wall, $1 + $2, $3 }' \
    "$dir/time.txt" >>"$dir/$key.times"
}

# median KEY FIELD: the median of one field (1 wall, 2 cpu, 3 peak KiB) of KEY's runs.
median() {
  awk -v f="$2" '{ print $f }' "$dir/$1.times" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rm -f "$dir"/*.times
load_before=$(cut -d' ' -f1 /proc/loadavg)
for ((round = 0; round < rounds; round++)); do
  for picture in cad photo; do
    input=${!picture}
    for i in "${!rows[@]}"; do
      IFS='|' read -r _ rasqet_options cjpeg_options <<<"${rows[$i]}"
      key=$picture-$i
      # shellcheck disable=SC2086  # options are words
      RASQET_THREADS=1 timed "$key-rasqet" /dev/null "$encoder" $rasqet_options "$input" \
        "$dir/$key.jpg"
      # shellcheck disable=SC2086
      timed "$key-threads" /dev/null "$encoder" $rasqet_options "$input" "$dir/$key-threads.jpg"
      if [[ -n $other ]]; then
        # shellcheck disable=SC2086
        RASQET_THREADS=1 timed "$key-other" /dev/null "$other" $rasqet_options "$input" \
          "$dir/$key-other.jpg"
      fi
      # shellcheck disable=SC2086
      timed "$key-cjpeg" "$dir/$key-cjpeg.jpg" "$cjpeg" $cjpeg_options "$input"
    done
  done
done
load_after=$(cut -d' ' -f1 /proc/loadavg)

printf 'rasters %d x %d, %d rounds, medians; load average %s before, %s after, %d cores\n' \
  "$width" "$height" "$rounds" "$load_before" "$load_after" "$(nproc)"
threads_all=$(nproc)
printf '%-7s %-16s %-46s | %6s | %-31s | %-20s |\n' '' '' '' '' '  one thread' \
  "  all threads ($threads_all)"
printf '%-7s %-16s %-46s | %6s | %6s %6s %5s %5s %5s | %6s %6s %5s | %5s' picture mode \
  'cjpeg settings' 'cjpeg' 'rasqet' 'ratio' 'cpu' 'ratio' 'MiB' 'rasqet' 'ratio' 'MiB' 'KiB'
[[ -n $other ]] && printf ' | %6s' 'other'
printf '\n'
for picture in cad photo; do
  for i in "${!rows[@]}"; do
    IFS='|' read -r mode _ cjpeg_options <<<"${rows[$i]}"
    key=$picture-$i
    cjpeg_shown=${cjpeg_options/$scans/F}
    rw=$(median "$key-rasqet" 1) rc=$(median "$key-rasqet" 2) rm=$(median "$key-rasqet" 3)
    tw=$(median "$key-threads" 1) tm=$(median "$key-threads" 3)
    cw=$(median "$key-cjpeg" 1) cc=$(median "$key-cjpeg" 2)
    size=$(stat -c %s "$dir/$key.jpg")
    awk -v p="$picture" -v m="$mode" -v s="$cjpeg_shown" -v rw="$rw" -v rc="$rc" -v rm="$rm" \
      -v tw="$tw" -v tm="$tm" -v cw="$cw" -v cc="$cc" -v size="$size" 'BEGIN {
        printf "%-7s %-16s %-46s | %6.3f | %6.3f %6.2f %5.2f %5.2f %5.0f | %6.3f %6.2f %5.0f | %5d",
          p, m, s, cw, rw, rw / cw, rc, rc / cc, rm / 1024, tw, tw / cw, tm / 1024, size / 1024
      }'
    cmp -s "$dir/$key.jpg" "$dir/$key-threads.jpg" || printf ' (threads: bytes differ)'
    if [[ -n $other ]]; then
      ow=$(median "$key-other" 1)
      awk -v ow="$ow" -v cw="$cw" 'BEGIN { printf " | %6.2f", ow / cw }'
      cmp -s "$dir/$key.jpg" "$dir/$key-other.jpg" || printf ' (bytes differ)'
    fi
    printf '\n'
  done
done
echo "cjpeg, rasqet: wall seconds of the whole process; ratio: rasqet / cjpeg (goals: at most 1"
echo "on one thread, 0.6 on two cores); cpu: rasqet's user + system seconds on one thread and"
echo "their ratio to cjpeg's; MiB: rasqet's peak resident memory; KiB: rasqet's file (the same"
echo "on every thread count). F: the scans file of the default plan ($scans)."
[[ -n $other ]] && echo "other: $other on one thread, wall ratio to cjpeg in the same rounds"

if [[ -x $stages ]]; then
  echo
  echo "encoder stages on one thread, milliseconds of processor time (jpeg_stages, median of"
  echo "$rounds, in memory); stages follow the progress reports. Where a file is coded MCU row by MCU"
  echo "row (every row of this table), the first statistics half converts and transforms too and"
  echo "its time falls on colour, dct and statistics in proportion to their reports; later halves"
  echo "convert again. wall: the encode's wall time on one thread and on all ($threads_all):"
  printf '%-7s %-16s %8s %8s %10s %8s %8s %8s %8s\n' picture mode colour dct statistics coding \
    encode wall-1 wall-all
  for picture in cad photo; do
    input=${!picture}
    for i in "${!rows[@]}"; do
      IFS='|' read -r mode rasqet_options _ <<<"${rows[$i]}"
      # shellcheck disable=SC2086
      all=$("$stages" "$rounds" "$input" $rasqet_options | awk '$1 == "wall" { print $2 }')
      # shellcheck disable=SC2086
      RASQET_THREADS=1 "$stages" "$rounds" "$input" $rasqet_options |
        awk -v p="$picture" -v m="$mode" -v all="$all" '
        { v[$1] = $2 }
        END { printf "%-7s %-16s %8.1f %8.1f %10.1f %8.1f %8.1f %8.1f %8.1f\n", p, m, v["colour"],
              v["dct"], v["statistics"], v["coding"], v["encode"], v["wall"], all }'
    done
  done
fi
