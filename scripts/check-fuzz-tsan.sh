#!/usr/bin/env bash
# check-fuzz-tsan.sh: the two clang builds. The four fuzzers (fuzz/), built with AddressSanitizer
# and UndefinedBehaviorSanitizer into build/fuzz, run a minute each (RASQET_FUZZ_SECONDS) on a
# copy of their seed corpus, two at a time; any finding fails, and its input is kept in
# build/fuzz/findings. Then the tests of the threaded writers (the JPEG row workers and the
# bytes on any number of threads, the PNG encoder writing behind a drawing), built with
# ThreadSanitizer into build/tsan; any report fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${RASQET_FUZZ_SECONDS:-60}
export CC=clang CXX=clang++
# Optimised, with line tables only: the reports name files and lines, and the builds take less
# than with the whole debugging information.
optimised=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only"
           "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only")

fuzz="$root/build/fuzz"
cmake -S "$root" -B "$fuzz" -G Ninja "${optimised[@]}" -DRASQET_FUZZ=ON -DRASQET_SANITIZE=ON \
  -DRASQET_BENCH=OFF >/dev/null
cmake --build "$fuzz" -j "$(nproc)" --target jpeg_fuzzer bmp_fuzzer pnm_fuzzer dxf_fuzzer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$fuzz/findings"
mkdir -p "$fuzz/findings"
# run NAME OPTIONS...: one fuzzer on a copy of its corpus, in the background; its output in
# $work/NAME.log.
run() {
  local name=$1
  shift
  cp -r "$root/fuzz/corpus/$name" "$work/$name"
  "$fuzz/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$fuzz/findings/$name-" "$@" "$work/$name" >"$work/$name.log" 2>&1 &
}
# finish NAME PID: waits for it; says how it went, the end of its output when it failed.
failed=0
finish() {
  if wait "$2"; then
    echo "$1_fuzzer: $(grep -o 'Done [0-9]* runs' "$work/$1.log"), nothing found"
  else
    failed=1
    tail -n 40 "$work/$1.log" >&2
    echo "$1_fuzzer: FOUND something; the input is in $fuzz/findings" >&2
  fi
}
run jpeg -max_len=1024
jpeg=$!
run pnm -max_len=4096 -rss_limit_mb=512
pnm=$!
finish jpeg "$jpeg"
finish pnm "$pnm"
run bmp -max_len=1024
bmp=$!
run dxf -max_len=16384 -dict="$root/fuzz/dxf.dict"
dxf=$!
finish bmp "$bmp"
finish dxf "$dxf"

tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja "${optimised[@]}" -DRASQET_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$tsan" -j "$(nproc)" --target threaded_writer_tests
# Without address randomisation: LLVM 14's ThreadSanitizer cannot map its shadow memory beside
# the wider randomisation of some kernels.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" setarch "$(uname -m)" -R \
  "$tsan/tests/Graphics/threaded_writer_tests" --gtest_brief=1 \
  --gtest_filter='RowWorkers.*:Threads.*:PngEncoder.WritesRowsOnly*:PngEncoder.AbandonedDrawing*' ||
  failed=1

if ((failed)); then
  echo "fuzzers and ThreadSanitizer: FAILED" >&2
  exit 1
fi
echo "fuzzers and ThreadSanitizer: OK"
