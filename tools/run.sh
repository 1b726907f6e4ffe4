#!/usr/bin/env bash
# Sets up, builds and starts Corvel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what it starts: the program, not the tests and benchmarks (tools/test.sh builds those).
CORVEL_BUILD_TARGET=Corvel "$root/tools/setup.sh" build
exec "$root/build/app/Corvel_artefacts/Release/Corvel" "$@"
