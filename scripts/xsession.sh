# Shell functions for running Quivermark on an X server of its own (Xvfb),
# shared by the end-to-end test, the packaging test and the screenshot
# script. POSIX sh; source it, then:
#
#   xsession_start DIR       start Xvfb, export DISPLAY and Qt's settings;
#                            the screen is XSESSION_SCREEN (WIDTHxHEIGHTxDEPTH,
#                            default 1024x768x24)
#   xsession_window_manager DIR
#                            start openbox on that display and wait up to
#                            10 s until it manages windows
#   xsession_window PID N [TITLE]
#                            print the id of the window titled TITLE
#                            ("Quivermark" if not given) once shown, waiting
#                            at most N tenths of a second; fails if PID ends
#                            first or nothing shows
#   xsession_quit PID WIN    press Ctrl+Q in WIN and wait up to 30 s for PID
#                            to end; returns its exit status, 124 if it did
#                            not end
#   xsession_stop            stop the window manager and the Xvfb started here
#
# DIR is a scratch directory the caller removes.

XSESSION_XVFB_PID=
XSESSION_WM_PID=

xsession_start() {
    # -displayfd picks a free display number, so parallel runs do not collide.
    Xvfb -displayfd 3 -screen 0 "${XSESSION_SCREEN:-1024x768x24}" -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    XSESSION_XVFB_PID=$!
    _i=0
    while [ ! -s "$1/display" ]; do
        _i=$((_i + 1))
        if [ $_i -gt 100 ]; then
            cat "$1/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$1/display")"
    QT_QPA_PLATFORM=xcb
    export DISPLAY QT_QPA_PLATFORM
    # Qt wants a private runtime directory.
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
        mkdir -m 700 "$1/runtime"
        XDG_RUNTIME_DIR="$1/runtime"
        export XDG_RUNTIME_DIR
    fi
}

xsession_window_manager() {
    openbox --sm-disable >"$1/openbox.log" 2>&1 &
    XSESSION_WM_PID=$!
    # A window manager names itself on the root window once it has taken
    # over the screen.
    _i=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        _i=$((_i + 1))
        if [ $_i -gt 100 ] || ! kill -0 "$XSESSION_WM_PID" 2>/dev/null; then
            cat "$1/openbox.log" >&2
            return 1
        fi
        sleep 0.1
    done
}

xsession_window() {
    _i=0
    while [ $_i -lt "$2" ]; do
        _win=$(xdotool search --onlyvisible --name "^${3:-Quivermark}\$" 2>/dev/null | head -n1)
        if [ -n "$_win" ]; then
            echo "$_win"
            return 0
        fi
        kill -0 "$1" 2>/dev/null || return 1
        _i=$((_i + 1))
        sleep 0.1
    done
    return 1
}

xsession_quit() {
    xdotool windowfocus --sync "$2" key --clearmodifiers ctrl+q 2>/dev/null
    _i=0
    while kill -0 "$1" 2>/dev/null; do
        _i=$((_i + 1))
        [ $_i -le 300 ] || return 124
        sleep 0.1
    done
    wait "$1"
}

xsession_stop() {
    [ -z "$XSESSION_XVFB_PID" ] || kill "$XSESSION_XVFB_PID" 2>/dev/null || true
    XSESSION_XVFB_PID=
XSESSION_WM_PID=
}
