#!/usr/bin/env bash
# Sets up, builds and runs every test: the Release build under Xvfb with a JACK dummy
# audio server, then the stress tests again under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/tools/setup.sh" build

# Tests never touch the musician's own settings: every run gets a fresh home.
scratch=$(mktemp -d)
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export JACK_NO_START_SERVER=1
# The run's own server: another run on this machine can neither share its graph nor stop it.
export JACK_DEFAULT_SERVER=corvel-test-$$

jackpid=""
cleanup() {
  if [ -n "$jackpid" ]; then
    kill "$jackpid" 2>/dev/null || true
    wait "$jackpid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
if command -v jackd >/dev/null 2>&1; then
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$scratch/jackd.log" 2>&1 &
  jackpid=$!
  jack_wait -w -t 30 >/dev/null 2>&1 || echo "warning: the JACK dummy server did not start; device tests will skip"
fi

jobs=$(nproc)
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

# Lock-free rings and cross-thread code are checked again under ThreadSanitizer.
if find engine ui -name '*_stress_test.cpp' | grep -q .; then
  CORVEL_BUILD_TARGET=stress_tests "$root/tools/setup.sh" build-tsan -DCORVEL_SANITIZE=thread
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L stress --timeout 600
fi
