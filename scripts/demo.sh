#!/usr/bin/env bash
# Builds Quivermark and starts it on its demo recording (quivermark --demo):
# a flight stick whose stick, twist and throttle sweep, whose hat turns
# round and whose buttons 1 to 12 light in turn, looped. For seeing the
# program work without a joystick; no device is read. Needs a desktop
# session (DISPLAY).
# Arguments go to the program: scripts/demo.sh --details opens the device
# details as well.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target quivermark

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: run this from a desktop session (or under xvfb-run)." >&2
    exit 1
fi

exec build/quivermark --demo "$@"
