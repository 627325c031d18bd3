#!/usr/bin/env bash
# Builds Quivermark and starts it against an emulated flight stick (umockdev)
# that moves by itself for ten minutes: the stick, twist and throttle sweep,
# the hat turns round and buttons 1 to 12 light in turn. For seeing the
# program work without a joystick. Needs a desktop session (DISPLAY).
# Arguments go to the program: scripts/demo.sh --details opens the device
# details as well.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target quivermark quivermark_fixture

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: run this from a desktop session (or under xvfb-run)." >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/tests/quivermark_fixture tests/fixtures/flightstick.device 3 "$work/stick"
scripts/flightstick-events.sh 600 >"$work/stick.events"

umockdev-run -d "$work/stick.umockdev" -i /dev/input/event3="$work/stick.ioctl" \
    -e /dev/input/event3="$work/stick.events" -- build/quivermark "$@"
