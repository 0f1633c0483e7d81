#!/usr/bin/env bash
# rasqet-encode's default thread count against one thread (RASQET_THREADS=1), on an idle
# machine, pinned to one CPU (taskset -c 0: the default should find one core and match one
# thread) and with a busy process spinning beside it, for baseline and progressive files with
# full and halved chrominance, on the CAD-like and photo-like pictures of jpeg_bench. The two
# runs take turns for several rounds; the figures are medians of the whole process's wall time
# and their ratio, default / one (above 1: the default's threads cost time).
#
#   bash bench/threads_bench.sh [rounds]        (default 7)
#
# Environment: RASQET_ENCODE (default build/native/tools/rasqet-encode), BENCH_DIR for the
# pictures and outputs (default $TMPDIR/rasqet-threads-bench), BENCH_SIZES (default
# "4000x3000 8000x6000").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
encoder=${RASQET_ENCODE:-$root/build/native/tools/rasqet-encode}
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/rasqet-threads-bench}
sizes=${BENCH_SIZES:-4000x3000 8000x6000}
[[ -x $encoder ]] || { echo "threads_bench: build first: bash scripts/build.sh native" >&2; exit 2; }
command -v c++ >/dev/null || { echo "threads_bench: c++ not found" >&2; exit 2; }
command -v taskset >/dev/null || { echo "threads_bench: taskset not found" >&2; exit 2; }
mkdir -p "$dir"

generator=$dir/jpeg_bench_images
if [[ ! -x $generator || $generator -ot $root/bench/jpeg_bench_images.cpp ]]; then
  c++ -O2 -std=c++17 -o "$generator" "$root/bench/jpeg_bench_images.cpp"
fi
for size in $sizes; do
  if [[ ! -s $dir/cad-$size.ppm || ! -s $dir/photo-$size.ppm ]]; then
    "$generator" "$dir/cad-$size.ppm" "$dir/photo-$size.ppm" "${size%x*}" "${size#*x}"
  fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Milliseconds of one run of the encoder with the given environment and arguments.
run_ms() {
  local start
  start=$(date +%s%N)
  env "$@" >/dev/null
  echo $((($(date +%s%N) - start) / 1000000))
}

spinner=
trap '[[ -n $spinner ]] && kill "$spinner" 2>/dev/null; true' EXIT
printf '%d rounds, medians, %d cores\n' "$rounds" "$(nproc)"
printf '%-6s %-9s %-7s %-8s %9s %11s %6s\n' machine size picture file "one ms" "default ms" ratio
for machine in idle pinned busy; do
  pin=()
  [[ $machine == pinned ]] && pin=(taskset -c 0)
  if [[ $machine == busy ]]; then
    (while :; do :; done) &
    spinner=$!
    sleep 0.5
  fi
  for size in $sizes; do
    for picture in cad photo; do
      for file in base-1x1 base-2x2 prog-1x1 prog-2x2; do
        options=(--sampling "${file#*-},1x1,1x1")
        [[ $file == prog-* ]] && options+=(--progressive)
        input=$dir/$picture-$size.ppm one=() default=()
        for ((round = 0; round < rounds; round++)); do
          one+=("$(run_ms RASQET_THREADS=1 "${pin[@]}" "$encoder" "${options[@]}" "$input" "$dir/one.jpg")")
          default+=("$(run_ms -u RASQET_THREADS "${pin[@]}" "$encoder" "${options[@]}" "$input" "$dir/default.jpg")")
        done
        o=$(printf '%s\n' "${one[@]}" | median) d=$(printf '%s\n' "${default[@]}" | median)
        printf '%-6s %-9s %-7s %-8s %9d %11d %6.2f\n' "$machine" "$size" "$picture" "$file" \
          "$o" "$d" "$(awk -v d="$d" -v o="$o" 'BEGIN { print d / o }')"
      done
    done
  done
done
