#!/usr/bin/env bash
# JPEG speed of rasqet-encode against libjpeg-turbo's cjpeg at matched settings, on two kinds
# of raster at two sizes (4000 x 3000 and 8000 x 6000): a CAD line drawing on a flat background
# and a photo-like picture of gradients and noise, each with full chrominance (1x1) and with
# chrominance halved both ways (2x2). Every run of a round happens side by side with the others,
# for several rounds; the figures are medians. Prints for each row the whole-process time ratio
# rasqet / cjpeg in wall time and in processor time (user + system, which other programs on a
# busy machine move less), on one thread and on all (RASQET_THREADS), rasqet-encode's peak
# resident memory, the size ratio of the two files and the share of decoded samples that
# differ; then the encoder's own per-stage times (jpeg_stages).
#
#   bash bench/jpeg_bench.sh [rounds]        (default 9)
#
# Environment (besides RASQET_THREADS, which the script sets itself): RASQET_ENCODE (default
# build/native/tools/rasqet-encode), RASQET_OTHER (a second rasqet-encode, such as an older
# build, timed on one thread in the same rounds and shown as its own ratio), JPEG_STAGES
# (default build/native/bench/jpeg_stages), JPEG_MATCH (default build/native/bench/jpeg_match;
# built here from bench/jpeg_match.cpp when missing), CJPEG and DJPEG (default cjpeg, djpeg),
# BENCH_DIR for the rasters and outputs (default $TMPDIR/rasqet-jpeg-bench), BENCH_SIZES (default
# "4000x3000 8000x6000"), or BENCH_WIDTH and BENCH_HEIGHT for one size.
#
# The settings, matched: rasqet-encode writes at its default quality (75), which picks its own
# quantization tables; the script reads them from the DQT segment of a file rasqet-encode wrote
# (jpeg_match qtables: de-zigzagged into natural order) and hands them to cjpeg as
# "-quality 50 -qtables FILE", where cjpeg uses them unscaled, with the same sampling
# (-sample 1x1 or 2x2). rasqet-encode always builds optimal Huffman tables; cjpeg runs in three
# rows against the same rasqet file: "plain" (one pass, the fixed example Huffman tables, so its
# file is larger), "optimize" (-optimize, the matched row) and, against rasqet's progressive
# file, "progressive" with rasqet-encode's default scan plan as a scans file (-scans F: DC of
# all three components, then AC 1-63 of each; Graphics/JPEGsource/jpegscanplan.cpp).
# The check: both files are decoded with djpeg and compared sample by sample (diff: the share
# of samples that differ, max: the largest difference); size: rasqet's file / cjpeg's.
# (fdiff%: the same against an untimed cjpeg run with -dct float, closer to rasqet's arithmetic).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-9}
encoder=${RASQET_ENCODE:-$root/build/native/tools/rasqet-encode}
other=${RASQET_OTHER:-}
stages=${JPEG_STAGES:-$root/build/native/bench/jpeg_stages}
match=${JPEG_MATCH:-$root/build/native/bench/jpeg_match}
cjpeg=${CJPEG:-cjpeg}
djpeg=${DJPEG:-djpeg}
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/rasqet-jpeg-bench}
if [[ -n ${BENCH_WIDTH:-}${BENCH_HEIGHT:-} ]]; then
  sizes=${BENCH_WIDTH:-4000}x${BENCH_HEIGHT:-3000}
else
  sizes=${BENCH_SIZES:-4000x3000 8000x6000}
fi
time_tool=/usr/bin/time

for tool in "$cjpeg" "$djpeg" c++; do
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

# The rasters, made once per size by a small deterministic generator; the helper likewise.
generator=$dir/jpeg_bench_images
if [[ ! -x $generator || $generator -ot $root/bench/jpeg_bench_images.cpp ]]; then
  c++ -O2 -std=c++17 -o "$generator" "$root/bench/jpeg_bench_images.cpp"
fi
if [[ ! -x $match ]]; then
  match=$dir/jpeg_match
  if [[ ! -x $match || $match -ot $root/bench/jpeg_match.cpp ]]; then
    c++ -O2 -std=c++17 -o "$match" "$root/bench/jpeg_match.cpp"
  fi
fi
for size in $sizes; do
  cad=$dir/cad-$size.ppm photo=$dir/photo-$size.ppm
  if [[ ! -s $cad || ! -s $photo || $cad -ot $generator ]]; then
    "$generator" "$cad" "$photo" "${size%x*}" "${size#*x}"
  fi
done
scans=$dir/default-progressive.scans
cat >"$scans" <<'EOF'
0,1,2: 0-0, 0, 0;
0: 1-63, 0, 0;
1: 1-63, 0, 0;
2: 1-63, 0, 0;
EOF

# rasqet-encode's runs: name, options. Each cjpeg row below names the run it is matched with.
declare -A rasqet_runs=(
  [base-1x1]="--quality 75"
  [prog-1x1]="--quality 75 --progressive"
  [base-2x2]="--quality 75 --sampling 2x2,1x1,1x1"
  [prog-2x2]="--quality 75 --progressive --sampling 2x2,1x1,1x1"
)
run_order=(base-1x1 prog-1x1 base-2x2 prog-2x2)

# Our tables, from a file rasqet-encode wrote (a small picture: the tables depend only on the
# quality). QT is replaced by the tables file in the cjpeg options.
probe=$dir/probe.ppm
printf 'P6\n16 16\n255\n' >"$probe"
head -c 768 /dev/zero >>"$probe"
RASQET_THREADS=1 "$encoder" --quality 75 "$probe" "$dir/probe.jpg" >/dev/null
qtables=$dir/rasqet.qtables
"$match" qtables "$dir/probe.jpg" "$qtables"

# The cjpeg rows: name, sampling, matched rasqet run, cjpeg options.
rows=(
  "plain|1x1|base-1x1|-quality 50 -qtables QT -sample 1x1"
  "optimize|1x1|base-1x1|-quality 50 -qtables QT -sample 1x1 -optimize"
  "progressive|1x1|prog-1x1|-quality 50 -qtables QT -sample 1x1 -scans F"
  "plain|2x2|base-2x2|-quality 50 -qtables QT -sample 2x2"
  "optimize|2x2|base-2x2|-quality 50 -qtables QT -sample 2x2 -optimize"
  "progressive|2x2|prog-2x2|-quality 50 -qtables QT -sample 2x2 -scans F"
)
cjpeg_words() {  # the options of a row with the files filled in
  local options=${1//QT/$qtables}
  echo "${options//-scans F/-scans $scans}"
}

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
  for size in $sizes; do
    for picture in cad photo; do
      input=$dir/$picture-$size.ppm
      # An untimed run first: the first program after a change of picture pays for the memory
      # the system gives back and takes again, which would fall on whichever run came first.
      RASQET_THREADS=1 "$encoder" "$input" "$dir/warm-up.jpg" >/dev/null 2>&1
      for run in "${run_order[@]}"; do
        key=$picture-$size-$run
        # shellcheck disable=SC2086  # options are words
        RASQET_THREADS=1 timed "$key-rasqet" /dev/null "$encoder" ${rasqet_runs[$run]} \
          "$input" "$dir/$key.jpg"
        # shellcheck disable=SC2086
        timed "$key-threads" /dev/null "$encoder" ${rasqet_runs[$run]} "$input" \
          "$dir/$key-threads.jpg"
        if [[ -n $other ]]; then
          # shellcheck disable=SC2086
          RASQET_THREADS=1 timed "$key-other" /dev/null "$other" ${rasqet_runs[$run]} "$input" \
            "$dir/$key-other.jpg"
        fi
      done
      for row in "${rows[@]}"; do
        IFS='|' read -r name sampling _ options <<<"$row"
        key=$picture-$size-$name-$sampling
        # shellcheck disable=SC2046  # options are words
        timed "$key-cjpeg" "$dir/$key-cjpeg.jpg" "$cjpeg" $(cjpeg_words "$options") "$input"
      done
    done
  done
done
load_after=$(cut -d' ' -f1 /proc/loadavg)

# compare A.jpg B.jpg: "diff% max" of the decoded pictures.
compare() {
  "$djpeg" -outfile "$dir/a.ppm" "$1"
  "$djpeg" -outfile "$dir/b.ppm" "$2"
  "$match" compare "$dir/a.ppm" "$dir/b.ppm" | awk '{ print $1, $2 }'
  rm -f "$dir/a.ppm" "$dir/b.ppm"
}

threads_all=$(nproc)
printf '%d rounds, medians; load average %s before, %s after, %d cores\n' \
  "$rounds" "$load_before" "$load_after" "$threads_all"
printf '%-33s | %6s | %-25s | %-19s | %s\n' '' '' \
  '  one thread' "  all threads ($threads_all)" '  rasqet vs cjpeg file'
printf '%-9s %-7s %-3s %-11s | %6s | %6s %6s %5s %5s | %6s %6s %5s | %6s %6s %7s %4s %7s' \
  size picture smp 'cjpeg row' 'cjpeg' 'rasqet' 'ratio' 'cpu' 'MiB' 'rasqet' 'ratio' 'MiB' \
  'KiB' 'size' 'diff%' 'max' 'fdiff%'
[[ -n $other ]] && printf ' | %6s' 'other'
printf '\n'
for size in $sizes; do
  for picture in cad photo; do
    for row in "${rows[@]}"; do
      IFS='|' read -r name sampling run options <<<"$row"
      key=$picture-$size-$run ckey=$picture-$size-$name-$sampling
      rw=$(median "$key-rasqet" 1) rc=$(median "$key-rasqet" 2) rm=$(median "$key-rasqet" 3)
      tw=$(median "$key-threads" 1) tm=$(median "$key-threads" 3)
      cw=$(median "$ckey-cjpeg" 1) cc=$(median "$ckey-cjpeg" 2)
      size_ours=$(stat -c %s "$dir/$key.jpg") size_cjpeg=$(stat -c %s "$dir/$ckey-cjpeg.jpg")
      read -r diff largest < <(compare "$dir/$key.jpg" "$dir/$ckey-cjpeg.jpg")
      # shellcheck disable=SC2046
      "$cjpeg" -dct float $(cjpeg_words "$options") "$dir/$picture-$size.ppm" >"$dir/float.jpg"
      read -r fdiff _ < <(compare "$dir/$key.jpg" "$dir/float.jpg")
      awk -v z="$size" -v p="$picture" -v s="$sampling" -v n="$name" -v rw="$rw" -v rc="$rc" \
        -v rm="$rm" -v tw="$tw" -v tm="$tm" -v cw="$cw" -v cc="$cc" -v so="$size_ours" \
        -v sc="$size_cjpeg" -v d="$diff" -v l="$largest" -v f="$fdiff" 'BEGIN {
          printf "%-9s %-7s %-3s %-11s | %6.3f | %6.3f %6.2f %5.2f %5.0f | %6.3f %6.2f %5.0f | %6d %6.3f %7.3f %4d %7.3f",
            z, p, s, n, cw, rw, rw / cw, (cc > 0 ? rc / cc : 0), rm / 1024, tw, tw / cw, tm / 1024,
            so / 1024, so / sc, d, l, f
        }'
      cmp -s "$dir/$key.jpg" "$dir/$key-threads.jpg" || printf ' (threads: bytes differ)'
      "$match" qtables "$dir/$ckey-cjpeg.jpg" "$dir/cjpeg.qtables"
      cmp -s "$qtables" "$dir/cjpeg.qtables" || printf ' (cjpeg: other tables)'
      if [[ -n $other ]]; then
        ow=$(median "$key-other" 1)
        awk -v ow="$ow" -v cw="$cw" 'BEGIN { printf " | %6.2f", ow / cw }'
        cmp -s "$dir/$key.jpg" "$dir/$key-other.jpg" || printf ' (bytes differ)'
      fi
      printf '\n'
    done
  done
done
cat <<EOF
cjpeg, rasqet: wall seconds of the whole process; ratio: rasqet / cjpeg in wall time (goals:
at most 1 on one thread, 0.6 on two cores); cpu: the same ratio in user + system seconds on one
thread; MiB: rasqet's peak resident memory. The plain and optimize rows compare the same
rasqet run (baseline, optimal Huffman tables) with two cjpeg runs; the progressive rows compare
rasqet's progressive run. KiB: rasqet's file (the same on every thread count); size: its bytes
/ cjpeg's (the plain rows show what optimal Huffman tables save); diff%: the share of decoded
samples (djpeg) that differ between the two files, max: the largest difference; fdiff%: the
same share against cjpeg with -dct float added (an untimed run), whose arithmetic is closer to
rasqet's. A row that ends "(cjpeg: other tables)" had cjpeg write tables other than rasqet's.
What differs once the settings match is arithmetic: rasqet's colour conversion has 12-bit
weights (cjpeg's 16-bit), its transform rounds in double precision, and its 2x2 chrominance
is the truncated average of four samples (cjpeg adds an alternating bias of 1 or 2 before the
shift), so a value near a rounding boundary can land on the other side; on noisy pictures
that touches many blocks, and a changed chrominance sample moves every decoded sample near it.
cjpeg's options: -quality 50 -qtables QT -sample SMP [-optimize | -scans F] with QT rasqet's
tables ($qtables) and F its default scan plan ($scans).
EOF
[[ -n $other ]] && echo "other: $other on one thread, wall ratio to cjpeg in the same rounds"

if [[ -x $stages ]]; then
  echo
  echo "encoder stages on one thread, milliseconds of processor time (jpeg_stages, median of"
  echo "$rounds, in memory); stages follow the progress reports. Where a file is coded MCU row by MCU"
  echo "row (every row of this table), the first statistics half converts and transforms too and"
  echo "its time falls on colour, dct and statistics in proportion to their reports; a baseline"
  echo "file's coding half codes the symbols its token store kept (rows past the store's limit are"
  echo "converted again), a progressive file's later halves convert again. wall: the encode's wall"
  echo "time on one thread and on all ($threads_all):"
  printf '%-9s %-7s %-9s %8s %8s %10s %8s %8s %8s %8s\n' size picture run colour dct \
    statistics coding encode wall-1 wall-all
  for size in $sizes; do
    for picture in cad photo; do
      input=$dir/$picture-$size.ppm
      for run in "${run_order[@]}"; do
        # shellcheck disable=SC2086
        all=$("$stages" "$rounds" "$input" ${rasqet_runs[$run]} | awk '$1 == "wall" { print $2 }')
        # shellcheck disable=SC2086
        RASQET_THREADS=1 "$stages" "$rounds" "$input" ${rasqet_runs[$run]} |
          awk -v z="$size" -v p="$picture" -v m="$run" -v all="$all" '
          { v[$1] = $2 }
          END { printf "%-9s %-7s %-9s %8.1f %8.1f %10.1f %8.1f %8.1f %8.1f %8.1f\n", z, p, m,
                v["colour"], v["dct"], v["statistics"], v["coding"], v["encode"], v["wall"], all }'
      done
    done
  done
fi
