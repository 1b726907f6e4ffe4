#!/usr/bin/env bash
# Installs the Debian packages Corvel needs (only those missing), then configures and builds.
# Works as root or through sudo. Usage: tools/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
shift || true

mapfile -t pkgs < <(grep -v '^\s*#' "$root/tools/packages.txt" | grep -v '^\s*$')
if ! dpkg -s "${pkgs[@]}" >/dev/null 2>&1; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${pkgs[@]}"
fi

source "$root/tools/ccache.sh"

cd "$root"
# CORVEL_WERROR=ON (as CI sets it) turns our own warnings into errors.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVEL_WERROR="${CORVEL_WERROR:-OFF}" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" ${CORVEL_BUILD_TARGET:+--target "$CORVEL_BUILD_TARGET"}
