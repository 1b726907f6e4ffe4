#!/usr/bin/env bash
# Sets up, builds and starts Corvel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" build
exec "$root/build/app/Corvel_artefacts/Release/Corvel" "$@"
