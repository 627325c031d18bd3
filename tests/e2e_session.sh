# What the end-to-end tests under Xvfb share; bash, sourced with the tools
# the test needs besides Xvfb:
#   . e2e_session.sh xdotool import convert
# Skips the test (status 77) when a tool is missing. Otherwise gives a
# scratch folder $work, starts an X server of its own (DISPLAY is set), and
# on exit ends the program whose process id the test puts in $app_pid, the
# X server, and the folder. fail MESSAGE ends the test as failed, and keeps
# the picture it checked ($work/shot.png) in the file E2E_KEEP_SHOT names.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xsession.sh"

for tool in Xvfb "$@"; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done

work="$(mktemp -d)"
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    xsession_stop
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/shot.png" ] && cp "$work/shot.png" "${E2E_KEEP_SHOT:-/dev/null}" 2>/dev/null
    exit 1
}

xsession_start "$work" || fail "Xvfb did not start"
