#!/usr/bin/env bash
# The one-command export of the stand-in host (rasqet-host --drawing X.dxf --export X.png
# --size WxH) against two other DXF renderers run from the command line: ezdxf's drawing
# add-on with matplotlib (bench/dxf_ezdxf_draw.py, a PNG of the same size) and LibreCAD's
# dxf2pdf (Debian's librecad, run with QT_QPA_PLATFORM=offscreen; it writes a vector PDF, fitted
# to the page with -a, beside a copy of the drawing in BENCH_DIR). On the test fixtures (tests/standin/dxf/data/drawings/*.dxf and
# tests/standin/dxf/data/plan.dxf) and on generated drawings of 100,000 and 1,000,000 entities
# (bench/dxf_generate.sh sketch: nine in ten random lines, the rest arcs and texts). For each
# drawing the three programs run one after another (one interleaved run, no repeats) and the
# table shows each one's whole-process wall time and peak resident memory (GNU time %e %M) and
# the ratios rasqet / other (below 1: rasqet is faster or smaller). A program that fails, or
# refuses the drawing, shows "fail"; one that runs past the time limit shows "timeout".
#
#   bash bench/dxf_renderers_bench.sh
#
# Environment: RASQET_HOST (default build/native/standin/cadhost/rasqet-host), PYTHON (default
# /usr/bin/python3, with python3-ezdxf and python3-matplotlib), LIBRECAD (default librecad),
# BENCH_SIZE (default 4000x3000), BENCH_COUNTS (entities of the generated drawings, default
# "100000 1000000"), BENCH_TIMEOUT (seconds per run, default 900), BENCH_DIR for the drawings
# and outputs (default $TMPDIR/rasqet-dxf-renderers-bench). Without librecad, or where it does
# not run headless, the script says so and leaves its columns out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=${RASQET_HOST:-$root/build/native/standin/cadhost/rasqet-host}
python=${PYTHON:-/usr/bin/python3}
librecad=${LIBRECAD:-librecad}
size=${BENCH_SIZE:-4000x3000}
counts=${BENCH_COUNTS:-100000 1000000}
limit=${BENCH_TIMEOUT:-900}
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/rasqet-dxf-renderers-bench}
time_tool=/usr/bin/time
[[ -x $host ]] || { echo "dxf_renderers_bench: build first: bash scripts/build.sh native" >&2; exit 2; }
[[ -x $time_tool ]] || { echo "dxf_renderers_bench: $time_tool not found (package 'time')" >&2; exit 2; }
if ! "$python" -c 'import ezdxf.addons.drawing.matplotlib' 2>/dev/null; then
  echo "dxf_renderers_bench: $python cannot import ezdxf's drawing add-on (python3-ezdxf, python3-matplotlib)" >&2
  exit 2
fi
mkdir -p "$dir"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$dir/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# LibreCAD: present, and able to print a small drawing without a display?
use_librecad=1
mkdir -p "$dir/librecad"
bash "$root/bench/dxf_generate.sh" sketch 20 >"$dir/librecad/probe.dxf"
rm -f "$dir/librecad/probe.pdf"
if ! command -v "$librecad" >/dev/null; then
  echo "librecad: not installed (Debian package librecad); its columns are skipped"
  use_librecad=0
elif ! timeout 120 "$librecad" dxf2pdf -a "$dir/librecad/probe.dxf" >"$dir/probe.log" 2>&1 ||
  [[ ! -s $dir/librecad/probe.pdf ]]; then
  echo "librecad: dxf2pdf does not run headless here (QT_QPA_PLATFORM=offscreen); its columns are skipped"
  use_librecad=0
fi

drawings=("$root"/tests/standin/dxf/data/drawings/*.dxf "$root/tests/standin/dxf/data/plan.dxf")
for count in $counts; do
  generated=$dir/sketch-$count.dxf
  [[ -s $generated ]] || bash "$root/bench/dxf_generate.sh" sketch "$count" >"$generated"
  drawings+=("$generated")
done

# run NAME OUTPUT COMMAND...: one run under the time limit; prints "seconds KiB", or "fail" or
# "timeout" with its output in $dir/NAME.log.
run() {
  local name=$1 output=$2 status=0
  shift 2
  rm -f "$output"
  "$time_tool" -f '%e %M' -o "$dir/$name.time" timeout "$limit" "$@" >"$dir/$name.log" 2>&1 ||
    status=$?
  if ((status == 124)); then
    echo timeout
  elif ((status != 0)) || [[ ! -s $output ]]; then
    echo fail
  else
    tail -n 1 "$dir/$name.time"
  fi
}

width=${size%x*} height=${size#*x}
load_before=$(cut -d' ' -f1 /proc/loadavg)
printf '%-22s %8s | %-15s | %-29s' '' '' '  rasqet-host' '  ezdxf (matplotlib)'
((use_librecad)) && printf ' | %-29s' '  librecad dxf2pdf'
printf '\n%-22s %8s | %7s %7s | %7s %7s %6s %6s' drawing KiB s MiB s MiB 'r-s' 'r-MiB'
((use_librecad)) && printf ' | %7s %7s %6s %6s' s MiB 'r-s' 'r-MiB'
printf '\n'
for drawing in "${drawings[@]}"; do
  name=$(basename "$drawing" .dxf)
  rasqet=$(run rasqet "$dir/$name-rasqet.png" "$host" --drawing "$drawing" \
    --export "$dir/$name-rasqet.png" --size "$size")
  ezdxf=$(run ezdxf "$dir/$name-ezdxf.png" "$python" "$root/bench/dxf_ezdxf_draw.py" \
    "$drawing" "$dir/$name-ezdxf.png" "$width" "$height")
  librecad_result=
  if ((use_librecad)); then
    # dxf2pdf writes NAME.pdf beside its input whatever -o says: a copy of the drawing here.
    cp "$drawing" "$dir/librecad/$name.dxf"
    librecad_result=$(run librecad "$dir/librecad/$name.pdf" "$librecad" dxf2pdf -a \
      "$dir/librecad/$name.dxf")
  fi
  awk -v n="$name" -v kib="$(($(stat -c %s "$drawing") / 1024))" -v r="$rasqet" -v e="$ezdxf" \
    -v l="$librecad_result" -v use_l="$use_librecad" '
    function cell(v) { split(v, a, " "); if (a[2] == "") return sprintf("%15s", v)
                       return sprintf("%7.2f %7.1f", a[1], a[2] / 1024) }
    function ratio(v) { split(v, a, " "); split(r, b, " ")
                        if (a[2] == "" || b[2] == "") return sprintf("%6s %6s", "-", "-")
                        return sprintf("%6.3f %6.3f", a[1] > 0 ? b[1] / a[1] : 0, b[2] / a[2]) }
    BEGIN { printf "%-22s %8d | %s | %s %s", n, kib, cell(r), cell(e), ratio(e)
            if (use_l) printf " | %s %s", cell(l), ratio(l)
            printf "\n" }'
done
load_after=$(cut -d' ' -f1 /proc/loadavg)
cat <<EOF
s: wall seconds of the whole process, MiB: its peak resident memory (GNU time %e, %M); r-s and
r-MiB: rasqet-host's seconds and MiB divided by the other program's, from the same run (below
1: rasqet is faster or smaller). rasqet-host and ezdxf write a ${width} x ${height} PNG; LibreCAD
writes a vector PDF, so its column is the time to read the drawing and print it, not to
rasterise it. One run each, load average $load_before before, $load_after after, $(nproc) cores;
time limit ${limit} s per run; outputs and logs in $dir.
EOF
