# What the end-to-end tests under Xvfb share; bash, sourced with the tools
# the test needs besides Xvfb:
#   . e2e_session.sh xdotool import convert
# Skips the test (status 77) when a tool is missing. Otherwise gives a
# scratch folder $work, starts an X server of its own (DISPLAY is set), and
# on exit ends the program whose process id the test puts in $app_pid, the
# X server, and the folder. fail MESSAGE ends the test as failed, and keeps
# the picture it checked ($work/shot.png) in the file E2E_KEEP_SHOT names.
# e2e_wait_for_check runs the test's own function check until it passes;
# e2e_quit WINDOW ends the program with Ctrl+Q, whose output the test puts
# in $work/app.log.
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

# Looks again until check passes: a busy machine slows the program and the
# pictures alike, so the limit is generous and only matters when something
# is wrong. Keeps the picture that passed where E2E_KEEP_SHOT says.
e2e_wait_for_check() {
    local deadline=$((SECONDS + 90))
    while [ $SECONDS -lt $deadline ]; do
        if check; then
            [ -z "${E2E_KEEP_SHOT:-}" ] || cp "$work/shot.png" "$E2E_KEEP_SHOT"
            return 0
        fi
        sleep 0.5
    done
    return 1
}

# Ctrl+Q in WINDOW must end the program, with status 0.
e2e_quit() {
    xsession_quit "$app_pid" "$1"
    local status=$?
    [ "$status" -ne 124 ] || fail "Ctrl+Q did not end quivermark"
    app_pid=""
    [ "$status" -eq 0 ] || fail "quivermark ended with status $status: $(cat "$work/app.log")"
}
