#!/bin/sh
# Runs a command on an Xvfb display of its own, managed by openbox, a small
# window manager that draws frames and title bars and answers EWMH's
# frame-extents requests.
#   with_window_manager.sh COMMAND...
# Exits 77 (skipped) when Xvfb, openbox or xprop is missing.
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done
. "$(dirname "$0")/../scripts/xsession.sh"

work="$(mktemp -d)"
cleanup() {
    xsession_stop
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
xsession_start "$work" || { echo "FAIL: Xvfb did not start"; exit 1; }
xsession_window_manager "$work" || { echo "FAIL: openbox did not start"; exit 1; }
"$@"
