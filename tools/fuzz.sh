#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) in build-fuzz/ and runs
# each for SECONDS seconds (default 20), half the cores' worth at a time. Fails when any target
# finds a crash, a hang or a runaway allocation; the input is left in build-fuzz/crashes/.
# Usage: tools/fuzz.sh [seconds] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-20}
shift || true

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
source "$root/tools/ccache.sh"
# No build type: only the sanitizer flags apply.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCORVEL_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  "${launcher[@]}" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/fuzz/ubsan.supp"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"
logs=build-fuzz/logs
crashes=build-fuzz/crashes
mkdir -p "$logs" "$crashes"

# One target: its own growing corpus first, then the seeds kept in the repository (read only).
run_one() {
  local t=$1 corpus=build-fuzz/corpus/$1 seeds=fuzz/seeds/$1
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  # Ten seconds before an input counts as a hang: ASan slows some honest inputs a lot.
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/$t-" "${dirs[@]}" >"$logs/$t.log" 2>&1
}

parallel=$(( $(nproc) / 2 ))
[ "$parallel" -ge 1 ] || parallel=1
declare -A pids=()
failed=()
wait_one() {
  local done_pid t
  wait -n -p done_pid "${!pids[@]}" && status=0 || status=$?
  t=${pids[$done_pid]}
  unset "pids[$done_pid]"
  if [ "$status" -ne 0 ]; then
    failed+=("$t")
    echo "FUZZ FAILURE in $t (exit $status):"
    tail -n 60 "$logs/$t.log"
  else
    echo "fuzzed $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$') runs"
  fi
}
for t in "${targets[@]}"; do
  while [ ${#pids[@]} -ge "$parallel" ]; do wait_one; done
  echo "fuzzing $t for ${seconds}s"
  run_one "$t" &
  pids[$!]=$t
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $crashes/)"
  exit 1
fi
