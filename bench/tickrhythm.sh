#!/usr/bin/env bash
# The sampling tick's rhythm while the joystick streams 1000 reports a second
# and the other cores are busy: starts an X server of its own (Xvfb) and one
# busy loop for every core but one, then runs build/bench/bench_tickrhythm
# under umockdev-wrapper, which prints the intervals between ticks and between
# the chart's paints (median, 99th percentile, extremes).
#
#   bench/tickrhythm.sh [SECONDS]      30 by default
#
# Build it first: cmake --build --preset default --target bench_tickrhythm
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
bin=build/bench/bench_tickrhythm
[ -x "$bin" ] || { echo "$bin is missing: cmake --build --preset default --target bench_tickrhythm" >&2; exit 1; }
for tool in Xvfb umockdev-wrapper; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/deps.sh" >&2; exit 1; }
done

. scripts/xsession.sh
tmp=$(mktemp -d)
busy=()
cleanup() {
    [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
    xsession_stop
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
xsession_start "$tmp" || { echo "Xvfb did not start" >&2; exit 1; }

# In sessions of their own: with the scheduler's autogroups, a loop in this
# session would share this session's part of the machine with the program
# instead of taking a core beside it.
for _ in $(seq 2 "$(nproc)"); do
    setsid yes >/dev/null &
    busy+=($!)
done
echo "Busy loops: ${#busy[@]} of $(nproc) cores"
umockdev-wrapper "$bin" "$seconds"
