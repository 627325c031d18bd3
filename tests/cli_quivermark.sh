#!/usr/bin/env bash
# The real binary's command line. --help's usage lines, --version and
# mistakes, each told in its one wording, with no display at all (a window
# would fail loudly); a recording that does not read; the window and
# --details without a display (one line, status 1); --list against
# emulated devices: a keyboard, a flight stick, a pad whose node may not be
# read, a PS3 pad and a racing wheel; and the one line on standard error
# that the program with its window prints for that pad.
#   cli_quivermark.sh QUIVERMARK FIXTURE-TOOL FIXTURES-DIR
# Exits 77 (skipped) when a tool it needs is missing. As root, the programs
# run without the capabilities that let root read any file (setpriv), so
# that mode 000 keeps them out as it keeps out a user.
set -uo pipefail
quivermark="$1" fixture_tool="$2" fixtures="$3"

for tool in umockdev-run; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if ! command -v setpriv >/dev/null; then
        echo "SKIP: running as root without setpriv (util-linux)"
        exit 77
    fi
    as_user=(setpriv --bounding-set -dac_override,-dac_read_search --)
fi

work="$(mktemp -d)"
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# runs EXPECTED-STATUS NAME COMMAND...: the command's status must be the
# one expected; its output goes to $work/NAME.out and $work/NAME.err.
runs() {
    local want="$1" name="$2"
    shift 2
    "$@" >"$work/$name.out" 2>"$work/$name.err"
    local got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit status $got, not $want: $(cat "$work/$name.err")"
}
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)

runs 0 help "${no_display[@]}" "$quivermark" --help
cat >"$work/usage.want" <<'USAGE'
Usage:
  quivermark [--details | --checks]
  quivermark --list
  quivermark --report ID [--seconds N] [--json] [--replay FILE | --demo]
  quivermark --record ID FILE [--seconds N] [--force]
  quivermark --replay FILE [--loop] [--details | --checks]
  quivermark --demo [--details | --checks]
  quivermark --rumble ID [--strong PERCENT] [--weak PERCENT] [--ms N]
  quivermark --calibrate ID AXIS=VALUES...
  quivermark --hwdb ID
  quivermark --help | --version

USAGE
head -n 12 "$work/help.out" | diff -u "$work/usage.want" - || fail "--help's usage lines differ"
grep -q "^  --record ID FILE  Record joystick ID" "$work/help.out" || fail "--help does not show --record ID FILE"
[ "$(grep -c "^Exit status:" "$work/help.out")" -eq 1 ] || fail "--help gives the exit statuses other than once"
runs 0 version "${no_display[@]}" "$quivermark" --version
[ "$(cat "$work/version.out")" = "Quivermark 1.0" ] || fail "--version printed: $(cat "$work/version.out")"

# Mistakes, without a display: status 2, the one line that says what is
# wrong and the way to the help, nothing on standard output.
while IFS='|' read -r arguments said; do
    # shellcheck disable=SC2086 # the arguments are words
    runs 2 refused "${no_display[@]}" "$quivermark" $arguments
    printf 'quivermark: %s\nTry '"'"'quivermark --help'"'"' for the options.\n' "$said" |
        diff -u - "$work/refused.err" || fail "$arguments was refused otherwise"
    [ ! -s "$work/refused.out" ] || fail "$arguments printed to stdout: $(cat "$work/refused.out")"
done <<'REFUSED'
--bogus|Unknown option 'bogus'.
extra|Unexpected argument 'extra'.
--json|--json goes with --report; add --report ID.
--seconds 3|--seconds goes with --report or --record; add --report ID or --record ID FILE.
--record 0 stick.evemu --json|--json goes with --report, not with --record.
--demo --loop|--loop goes with --replay, not with --demo.
--list --report 0|--list and --report do different things: choose one.
--rumble 0 --demo|--demo and --rumble do different things: choose one.
--report x|--report wants a joystick ID from 0 to 15, not 'x'.
--record 16 stick.evemu|--record wants a joystick ID from 0 to 15, not '16'.
--record 0|--record wants a joystick ID and a file: --record ID FILE.
--rumble 0 --ms 0|--ms wants a number of milliseconds from 1 to 5000, not '0'.
--report 0 --seconds 1 --seconds 2|--seconds is given more than once: choose one.
REFUSED

# A recording that does not read, in the window or for --report: status 2
# and one line naming the file and the line, and no window.
printf 'N: x\nI: 0003 0001 0002 0003\nB: 00 0b\nE: 0.1 0003 0005 4\n' >"$work/bad.evemu"
said="quivermark: $work/bad.evemu:4: an event of code 0x05 (ABS_RZ) of type 0x03 (EV_ABS), which the B: 03 lines do not declare"
for mode in "" "--report 0"; do
    # shellcheck disable=SC2086 # no mode, or one with its ID
    runs 2 badreplay env QT_QPA_PLATFORM=offscreen timeout 30 "$quivermark" --replay "$work/bad.evemu" $mode
    [ "$(cat "$work/badreplay.err")" = "$said" ] || fail "--replay ${mode:+with $mode }said: $(cat "$work/badreplay.err")"
    [ ! -s "$work/badreplay.out" ] || fail "--replay ${mode:+with $mode }printed: $(cat "$work/badreplay.out")"
done

# The window without a display, Qt left to choose its platform: one line
# and status 1, not Qt's abort. (timeout only guards against a window that
# opened after all.)
no_display_at_all=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM)
tail_words=": the window needs one; --list and --report work without one."
for options in "" "--details"; do
    # shellcheck disable=SC2086 # no options, or one
    runs 1 window "${no_display_at_all[@]}" timeout 30 "$quivermark" $options
    [ "$(cat "$work/window.err")" = "quivermark: no display found (DISPLAY is not set)$tail_words" ] ||
        fail "without a display${options:+, $options,} it said: $(cat "$work/window.err")"
    [ ! -s "$work/window.out" ] || fail "without a display it printed: $(cat "$work/window.out")"
done
# A display named but gone, as after the session that set it ended.
gone=4711
while [ -e "/tmp/.X11-unix/X$gone" ]; do gone=$((gone + 1)); done
runs 1 gone "${no_display_at_all[@]}" DISPLAY=":$gone" timeout 30 "$quivermark"
[ "$(cat "$work/gone.err")" = "quivermark: no display found (the X display \":$gone\" cannot be opened)$tail_words" ] ||
    fail "with DISPLAY=:$gone it said: $(cat "$work/gone.err")"

# The emulated devices; event5 is made unreadable once umockdev has made it.
devices=(keyboard:1 flightstick:3 gamepad:5 buttonpad:7 wheel:9)
emulate=()
for device in "${devices[@]}"; do
    fixture="${device%%:*}" number="${device##*:}"
    "$fixture_tool" "$fixtures/$fixture.device" "$number" "$work/$fixture" || fail "fixture tool"
    emulate+=(-d "$work/$fixture.umockdev" -i "/dev/input/event$number=$work/$fixture.ioctl")
done
# in_testbed PIDFILE COMMAND...: COMMAND with event5 at mode 000, its pid
# written to PIDFILE.
in_testbed() {
    umockdev-run "${emulate[@]}" -- sh -c \
        'echo $$ >"$0"; chmod 000 "$UMOCKDEV_DIR/dev/input/event5" && exec "$@"' "$@"
}

runs 0 list in_testbed "$work/list.pid" "${no_display[@]}" "${as_user[@]}" "$quivermark" --list
fix='join the input group (sudo usermod -aG input "$USER", then log in again), or use a local desktop session, where logind grants access (uaccess)'
cat >"$work/list.want" <<LIST
-  /dev/input/event1  "Dell KB216 Wired Keyboard"                413c:2113  usb        not a joystick
0  /dev/input/event3  "Logitech Logitech Extreme 3D"             046d:c215  usb        ok
-  /dev/input/event5  "Microsoft X-Box 360 pad"                  045e:028e  usb        permission denied: $fix
1  /dev/input/event7  "Sony PLAYSTATION(R)3 Controller"          054c:0268  bluetooth  ok
2  /dev/input/event9  "Logitech G29 Driving Force Racing Wheel"  046d:c24f  usb        ok
LIST
diff -u "$work/list.want" "$work/list.out" || fail "--list printed otherwise"
[ ! -s "$work/list.err" ] || fail "--list complained: $(cat "$work/list.err")"

# Only the unreadable pad and the keyboard: no joystick to read.
emulate=(-d "$work/keyboard.umockdev" -i "/dev/input/event1=$work/keyboard.ioctl"
    -d "$work/gamepad.umockdev" -i "/dev/input/event5=$work/gamepad.ioctl")
runs 1 nothing in_testbed "$work/nothing.pid" "${as_user[@]}" "$quivermark" --list
[ "$(wc -l <"$work/nothing.out")" -eq 2 ] || fail "--list without a readable joystick: $(cat "$work/nothing.out")"

# The program with its window (off screen) tells of the pad once, on
# standard error, and goes on ticking.
QT_QPA_PLATFORM=offscreen in_testbed "$work/app.pid" "${as_user[@]}" "$quivermark" \
    >"$work/app.out" 2>"$work/app.err" &
umockdev_pid=$!
line="quivermark: cannot read joystick /dev/input/event5 \"Microsoft X-Box 360 pad\": Permission denied; to fix, $fix"
told() { grep -cxF -- "$line" "$work/app.err"; }
for _ in $(seq 200); do
    [ -s "$work/app.pid" ] && app_pid="$(cat "$work/app.pid")"
    [ "$(told)" -ge 1 ] && break
    kill -0 "$umockdev_pid" 2>/dev/null || fail "quivermark ended: $(cat "$work/app.err")"
    sleep 0.1
done
[ "$(told)" -ge 1 ] || fail "no line on standard error: $(cat "$work/app.err")"
# Ticks run every 40 ms; over two seconds the line must not come again.
sleep 2
kill -0 "$umockdev_pid" 2>/dev/null || fail "quivermark ended: $(cat "$work/app.err")"
[ "$(told)" -eq 1 ] || fail "the line came $(told) times"
[ "$(grep -c "cannot read" "$work/app.err")" -eq 1 ] || fail "other nodes were told of: $(cat "$work/app.err")"
echo "PASS: --help, --version, mistakes, no display, --list and the standard-error line"
