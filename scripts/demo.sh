#!/usr/bin/env bash
# Builds Quivermark and starts it against an emulated flight stick that moves
# by itself for ten minutes: the stick, twist and throttle sweep, the hat
# turns round and buttons 1 to 12 light in turn. For seeing the program work
# without a joystick. Needs a desktop session (DISPLAY).
# Arguments go to the program: scripts/demo.sh --details opens the device
# details as well.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target quivermark quivermark_emulate

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: run this from a desktop session (or under xvfb-run)." >&2
    exit 1
fi

exec build/emulated/quivermark_emulate --flight-stick 600 emulated/devices/flightstick.device -- build/quivermark "$@"
