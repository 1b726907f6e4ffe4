#!/usr/bin/env bash
# The house style is .clang-format's. Formats every C++ source of ours in place, or with --check
# only says which files differ from it (and fails), as CI runs it.
# Usage: tools/format.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  printf '%s\0' "${sources[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror
else
  printf '%s\0' "${sources[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format -i
fi
