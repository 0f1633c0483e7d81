#!/usr/bin/env bash
# Exports the stand-in host's built-in sample drawing at 800 x 600, 4000 x 3000 and 8000 x 6000
# (one band, four bands, thirteen) to PNG, JPEG and BMP, one host process each, and reports the
# time spent rasterising and writing (from the host's --times transcript) and the peak
# resident memory of the process.
#
#   bash bench/export_bench.sh [runs]      (default 3; the median counts)
#
# Environment: RASQET_HOST (default build/native/standin/cadhost/rasqet-host), BENCH_DIR for the
# outputs (default $TMPDIR/rasqet-export-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
host=${RASQET_HOST:-$root/build/native/standin/cadhost/rasqet-host}
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/rasqet-export-bench}
time_tool=/usr/bin/time
[[ -x $host ]] || { echo "export_bench: build first: bash scripts/build.sh native" >&2; exit 2; }
[[ -x $time_tool ]] || { echo "export_bench: $time_tool not found (package 'time')" >&2; exit 2; }
mkdir -p "$dir"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One export: prints "rasterise_ms write_ms peak_kib".
export_once() {
  local width=$1 height=$2 format=$3 out=$dir/drawing.$3
  local command
  case $format in
    png) command="export \"PNG File\" $out" ;;
    jpg) command="export \"JPEG File\" $out" ;;
    bmp) command=$'SAVEBMP\n'"$out" ;;
  esac
  rm -f "$dir/registry.reg"
  printf 'JPEGOPT\nclick 1010\nset 1000 %s\nset 1001 %s\nok\n%s\nquit\n' "$width" "$height" \
    "$command" > "$dir/session.txt"
  "$time_tool" -f '%M' -o "$dir/peak" "$host" --times --strict --registry "$dir/registry.reg" \
    --script "$dir/session.txt" > "$dir/transcript"
  awk -v peak="$(cat "$dir/peak")" '
    / status: Preparing image\.\.\.$/ { start = $1 }
    / status: \(cleared\)$/ && start && !drawn { drawn = $1 }
    / status: Saving / && !saving { saving = $1 }
    / end of (export|SAVEBMP)/ { done = $1 }
    END { printf "%.1f %.1f %d\n", drawn - start, done - saving, peak }' "$dir/transcript"
}

printf '%-11s %-6s %14s %11s %14s\n' size format "rasterise ms" "write ms" "peak RSS MiB"
for size in 800x600 4000x3000 8000x6000; do
  for format in png jpg bmp; do
    rasterise=() write=() peak=()
    for ((i = 0; i < runs; i++)); do
      read -r r w p < <(export_once "${size%x*}" "${size#*x}" "$format")
      rasterise+=("$r") write+=("$w") peak+=("$p")
    done
    printf '%-11s %-6s %14s %11s %14.1f\n' "$size" "$format" \
      "$(printf '%s\n' "${rasterise[@]}" | median)" "$(printf '%s\n' "${write[@]}" | median)" \
      "$(printf "%s\n" "${peak[@]}" | median | awk "{ print \$1 / 1024 }")"
  done
done
