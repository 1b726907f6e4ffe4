#!/usr/bin/env bash
# Builds and runs every benchmark behind the README's figures, one after another, and keeps
# what they print with the machine's load beside each: build/bench-<date>.txt.
# The audio benchmarks play on a JACK dummy server of the run's own; the rows with busy cores
# beside them start one low-priority loop per core and end them afterwards.
# Usage: tools/bench.sh [--quick]   (--quick: the soak for 1 minute instead of 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
soakMinutes=10
[ "${1:-}" = "--quick" ] && soakMinutes=1

"$root/tools/setup.sh" build >/dev/null
out="$root/build/bench-$(date +%Y%m%d-%H%M).txt"
bench="$root/build/bench"

scratch=$(mktemp -d)
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=corvel-bench-$$
busy=()
jackpid=""
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$jackpid" ]; then kill "$jackpid" 2>/dev/null || true; wait "$jackpid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$scratch/jackd.log" 2>&1 &
jackpid=$!
jack_wait -w -t 30 -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1

load() {
  echo "load: $(uptime | sed 's/.*load average/load average/'); what else runs (top, % of a core):"
  top -b -n 1 -o %CPU | awk 'NR > 7 && $9 + 0 >= 5 { printf "    %5s %s\n", $9, $12 }' | head -8
}

run() {
  { echo; echo "==== $* ($(date '+%H:%M:%S'))"; load; } | tee -a "$out"
  "$@" 2>&1 | tee -a "$out" || echo "(ended with status $?)" | tee -a "$out"
}

busyCores() {
  for _ in $(seq "$(nproc)"); do nice -n 19 sh -c 'while :; do :; done' & busy+=($!); done
}
idleCores() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  busy=()
}

{ echo "Corvel benchmarks, $(date), $(git -C "$root" rev-parse --short HEAD) on $(nproc) cores"; uname -r; } | tee "$out"
run "$bench/bench_render"
run "$bench/bench_render_wake"
run "$bench/bench_late_worker"
run "$bench/bench_idle_cpu"
run "$bench/bench_soak" --minutes "$soakMinutes"
busyCores
run "$bench/bench_render" --cpu
run "$bench/bench_soak" --minutes 1
idleCores
run "$bench/bench_library"
run "$bench/bench_name_parser"
run "$bench/bench_words"
run "$bench/bench_table_refresh"
run "$bench/bench_digests"
run "$bench/bench_start_window"
run "$bench/bench_project_open"
run "$bench/bench_build_by_name"
run "$bench/bench_late_worker"
run "$bench/bench_map_events"
run "$bench/bench_edit_window_paint"
run "$bench/bench_master_chain"
run "$bench/bench_project_text"
run "$bench/bench_tags_table"
run "$bench/bench_onsets"
run "$bench/bench_picks"
run "$bench/bench_build_by_name"
run "$bench/bench_stretch"
run "$bench/bench_offline_render"
run "$bench/bench_voice"
run "$bench/bench_master_take"
run "$bench/bench_waveform"
{ echo; echo "==== done ($(date '+%H:%M:%S'))"; load; echo "kept in $out"; } | tee -a "$out"
