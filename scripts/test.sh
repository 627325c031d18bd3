#!/usr/bin/env bash
# Builds Quivermark and runs every test: the normal build (unit, widget and
# end-to-end tests), then the unit and widget tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets
# (clang) over their seeds and for 30 seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

# Qt wants a private runtime directory; CI shells may not have one.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    export XDG_RUNTIME_DIR="$(mktemp -d)"
fi

cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs"
ctest --preset fuzz -j"$jobs"
