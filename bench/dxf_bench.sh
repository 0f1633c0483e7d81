#!/usr/bin/env bash
# Loads DXF drawings of a million entities into the stand-in host and exports each as PNG (at
# the default level 9), then as JPEG, at 4000 x 3000 through the module, reporting the file
# size, the time and peak resident memory of a session that only loads the drawing, and the
# times of the exports (from the host's --times transcript: the PNG export's drawing into the
# raster, the time its PNG writer, which compresses beside the drawing, still takes after the
# last band, each whole export and its multiple of the load) with the peak memory of that
# session. The drawings are generated here
# by bench/dxf_generate.sh (never committed):
#   lines   a million LINEs with short coordinates (about 39 bytes each), ends anywhere
#   third   a million LINEs of random direction, each up to a third of the sheet long
#   mixed   a million entities: lines, circles, arcs, bulged polylines and texts
#
#   bash bench/dxf_bench.sh
#
# Environment: RASQET_HOST (default build/native/standin/cadhost/rasqet-host), BENCH_DIR for the
# drawings and outputs (default $TMPDIR/rasqet-dxf-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=${RASQET_HOST:-$root/build/native/standin/cadhost/rasqet-host}
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/rasqet-dxf-bench}
time_tool=/usr/bin/time
[[ -x $host ]] || { echo "dxf_bench: build first: bash scripts/build.sh native" >&2; exit 2; }
[[ -x $time_tool ]] || { echo "dxf_bench: $time_tool not found (package 'time')" >&2; exit 2; }
mkdir -p "$dir"

drawings=(lines third mixed)
for name in "${drawings[@]}"; do
  bash "$root/bench/dxf_generate.sh" "$name" 1000000 > "$dir/$name.dxf"
done

printf '%-7s %8s %9s %8s %9s %8s %8s %10s %6s %8s %6s %9s\n' drawing "file MiB" entities \
  "load s" "load MiB" "draw s" "PNG+ s" "PNG exp s" "/load" "JPEG s" "/load" "peak MiB"
for name in "${drawings[@]}"; do
  rm -f "$dir/registry.reg"
  printf 'quit\n' > "$dir/load.txt"
  "$time_tool" -f '%e %M' -o "$dir/load" "$host" --strict --drawing "$dir/$name.dxf" \
    --registry "$dir/registry.reg" --script "$dir/load.txt" > "$dir/transcript"
  printf 'export "PNG File" %s\nexport "JPEG File" %s\nquit\n' "$dir/$name.png" \
    "$dir/$name.jpg" > "$dir/session.txt"
  "$time_tool" -f '%M' -o "$dir/peak" "$host" --times --strict --drawing "$dir/$name.dxf" \
    --clipboard 4000x3000 --registry "$dir/registry.reg" --script "$dir/session.txt" \
    > "$dir/transcript"
  awk -v peak="$(cat "$dir/peak")" -v load="$(cat "$dir/load")" \
    -v bytes="$(stat -c %s "$dir/$name.dxf")" -v name="$name" '
    / drawing: / && !entities { entities = $0; sub(/ entities on.*/, "", entities)
                                sub(/.*, /, "", entities) }
    /> export "PNG File"/ { start = $1 }
    / status: Saving PNG file\.\.\.$/ && !saving { saving = $1 }
    / end of export "PNG File"/ { done = $1 }
    /> export "JPEG File"/ { jpegStart = $1 }
    / end of export "JPEG File"/ { jpegDone = $1 }
    END { split(load, l, " ")
          png = (done - start) / 1000; jpeg = (jpegDone - jpegStart) / 1000
          printf "%-7s %8.1f %9s %8.1f %9.1f %8.1f %8.1f %10.1f %6.2f %8.1f %6.2f %9.1f\n",
          name, bytes / 1048576, entities, l[1], l[2] / 1024, (saving - start) / 1000,
          (done - saving) / 1000, png, png / l[1], jpeg, jpeg / l[1], peak / 1024 }' \
    "$dir/transcript"
done
