#!/usr/bin/env bash
# End to end: quivermark --replay FILE on its own Xvfb display. The
# recording (the emulated flight stick's description) presses button 1,
# pushes the hat right and X to its minimum 0.2 s in, and holds them. The main
# window must show it: lamp 1 lime and the others of the stick's 12 green,
# the needle pointing right, X's trace along the chart's top edge; and
# Ctrl+Q ends the program with status 0. --demo must open its window too.
#   e2e_replay.sh QUIVERMARK DEMO-RECORDING
# Exits 77 (skipped) when a tool it needs is missing. E2E_KEEP_SHOT=FILE
# keeps the screenshot that was checked.
set -uo pipefail
quivermark="$1" demo="$2"
. "$(dirname "$0")/e2e_session.sh" xdotool import convert

# The description of the demo's stick, then the events.
sed '/^E:/,$d' "$demo" >"$work/held.evemu"
cat >>"$work/held.evemu" <<'EVENTS'
E: 0.200000 0001 0120 0001	# EV_KEY / BTN_TRIGGER          1
E: 0.200000 0003 0010 0001	# EV_ABS / ABS_HAT0X            1
E: 0.200000 0003 0011 0000	# EV_ABS / ABS_HAT0Y            0
E: 0.200000 0003 0000 0000	# EV_ABS / ABS_X                0
E: 0.200000 0000 0000 0000	# ------------ SYN_REPORT (0) ---------- +0ms
EVENTS

"$quivermark" --replay "$work/held.evemu" >"$work/app.log" 2>&1 &
app_pid=$!
wid="$(xsession_window "$app_pid" 600)" || fail "no window named Quivermark: $(cat "$work/app.log")"

eval "$(xdotool getwindowgeometry --shell "$wid")"
menu=$((HEIGHT - 388))
[ "$WIDTH" -eq 616 ] && [ "$menu" -gt 0 ] || fail "unexpected window geometry ${WIDTH}x${HEIGHT}"
cx=$X cy=$((Y + menu))

pixel() { # x y -> "r,g,b"
    convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:
}
# Lamp i: a 20x20 circle at (24(i-1)+10, 20) in ButtonsBox at (4, 72).
lamp() {
    pixel $((cx + 4 + 24 * ($1 - 1) + 10 + 10)) $((cy + 72 + 20 + 10))
}
# The needle: povView is 105x95 at (500, 18); it runs 30 pixels from the
# centre (52, 47) the way the hat is pushed.
pov() {
    pixel $((cx + 500 + 52 + $1)) $((cy + 18 + 47 + $2))
}

check() {
    import -display "$DISPLAY" -window root "$work/shot.png" 2>/dev/null || return 1
    problems=""
    for i in $(seq 12); do
        got="$(lamp "$i")"
        want="0,128,0"
        [ "$i" -eq 1 ] && want="0,255,0"
        [ "$got" = "$want" ] || problems+=" lamp$i=$got(want $want)"
    done
    for at in "10 0" "20 0"; do
        # shellcheck disable=SC2086 # x and y
        got="$(pov $at)"
        [ "$got" = "0,0,0" ] || problems+=" needle($at)=$got(want black)"
    done
    for at in "-20 0" "0 -20" "0 20"; do
        # shellcheck disable=SC2086
        got="$(pov $at)"
        [ "$got" = "255,255,255" ] || problems+=" needle($at)=$got(want white)"
    done
    # The chart (chartView, 593x239 at (8,18) in axisGroup at (4,120)): X
    # at its minimum draws along the top row, up to the newest reading at
    # the right edge.
    got="$(pixel $((cx + 12 + 590)) $((cy + 138)))"
    [ "$got" = "0,128,0" ] || problems+=" chart-top-right=$got(want green)"
    [ -z "$problems" ]
}

e2e_wait_for_check || fail "screenshot check:$problems"
e2e_quit "$wid"

# The demo opens its window, looped, with no device at all.
"$quivermark" --demo >"$work/app.log" 2>&1 &
app_pid=$!
wid="$(xsession_window "$app_pid" 600)" || fail "--demo opened no window: $(cat "$work/app.log")"
e2e_quit "$wid"
echo "PASS: a replayed recording's lamps, needle and trace; --demo"
