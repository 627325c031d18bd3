#!/usr/bin/env bash
# Takes the README's picture of the running program: starts an X server of
# its own (Xvfb), runs a command that opens Quivermark on it, waits until the
# window has shown a few seconds of input, and saves the window as a PNG.
#
#   scripts/screenshot.sh [OUTPUT.png] [-- COMMAND ARGS...]
#
# OUTPUT defaults to docs/screenshot.png, COMMAND to scripts/demo.sh (the
# demo recording of a flight stick, quivermark --demo: no umockdev needed).
# SCREENSHOT_DELAY sets the seconds between the window appearing and the
# picture (default 8: the chart is full by then).
# SCREENSHOT_TITLE pictures another of the program's windows, found by its
# title (such as 'Device Details'); SCREENSHOT_KEYS
# are keys (xdotool's names) pressed in the pictured window two seconds
# after it appears, the delay counting from then. SCREENSHOT_SIZE is the
# screen's size (WIDTHxHEIGHT, default 1024x768).
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/screenshot.png
if [ $# -gt 0 ] && [ "$1" != "--" ]; then out=$1; shift; fi
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || set -- scripts/demo.sh
delay=${SCREENSHOT_DELAY:-8}
size=${SCREENSHOT_SIZE:-1024x768}
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "SCREENSHOT_SIZE must be WIDTHxHEIGHT, such as 1366x768" >&2; exit 1; }

for tool in Xvfb xdotool import setsid; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/deps.sh" >&2; exit 1; }
done

. scripts/xsession.sh
tmp=$(mktemp -d)
app=''
cleanup() {
    # The command runs in a session of its own: end it with all it started.
    [ -n "$app" ] && kill -- "-$app" 2>/dev/null || true
    xsession_stop
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
XSESSION_SCREEN=${size}x24 xsession_start "$tmp" || { echo "Xvfb did not start" >&2; exit 1; }

echo "Running on $DISPLAY: $*"
setsid "$@" </dev/null >"$tmp/command.log" 2>&1 &
app=$!

# The command may build the program first, so allow it time.
if ! win=$(xsession_window "$app" 6000); then
    cat "$tmp/command.log" >&2
    echo "No window titled Quivermark appeared." >&2
    exit 1
fi

other=""
if [ -n "${SCREENSHOT_TITLE:-}" ] && ! other=$(xsession_window "$app" 600 "$SCREENSHOT_TITLE"); then
    echo "No window titled $SCREENSHOT_TITLE appeared." >&2
    exit 1
fi

shot=${other:-$win}
if [ -n "${SCREENSHOT_KEYS:-}" ]; then
    sleep 2
    # shellcheck disable=SC2086 # one word per key
    xdotool windowfocus --sync "$shot" key --clearmodifiers $SCREENSHOT_KEYS
fi

sleep "$delay"
mkdir -p "$(dirname "$out")"
# -strip leaves out time stamps, so an unchanged window gives an unchanged file.
import -window "$shot" -strip "$out"
echo "Saved $out ($(xdotool getwindowgeometry "$shot" | sed -n 's/.*Geometry: //p'))"

xsession_quit "$app" "$win" || true
