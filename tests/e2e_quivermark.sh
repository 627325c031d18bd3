#!/usr/bin/env bash
# End to end: the real quivermark binary on its own Xvfb display, reading an
# emulated flight stick (umockdev) that holds buttons 1, 4 and 12 while its
# axes move. Checks on a screenshot that those lamps are lime, the other
# lamps of the stick's 12 green, lamps 13 to 16 hidden, and that the chart
# carries the four trace colours; then Ctrl+Q must end the program with
# status 0, the device's axes never set.
#   e2e_quivermark.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
# Exits 77 (skipped) when a tool it needs is missing. E2E_KEEP_SHOT=FILE
# keeps the screenshot that was checked.
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3"
. "$(dirname "$0")/e2e_session.sh" xdotool import convert

"$emulate" --flight-stick 30 --hold 1,4,12 --abs-log "$work/abs.log" "$devices/flightstick.device" -- "$quivermark" \
    >"$work/app.log" 2>&1 &
app_pid=$!

wid="$(xsession_window "$app_pid" 600)" || fail "no window named Quivermark: $(cat "$work/app.log")"

# The window's top-level geometry includes the menu bar above the 616x388
# central widget; with no window manager there is no frame.
eval "$(xdotool getwindowgeometry --shell "$wid")"
menu=$((HEIGHT - 388))
[ "$WIDTH" -eq 616 ] && [ "$menu" -gt 0 ] || fail "unexpected window geometry ${WIDTH}x${HEIGHT}"
cx=$X cy=$((Y + menu))

pixel() { # x y -> "r,g,b"
    convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:
}
# Lamp i: a 20x20 circle at (24(i-1)+10, 20) in ButtonsBox, which sits at
# (4, 72) in the central widget. Its centre pixel shows the fill.
lamp() {
    pixel $((cx + 4 + 24 * ($1 - 1) + 10 + 10)) $((cy + 72 + 20 + 10))
}

check() {
    import -display "$DISPLAY" -window root "$work/shot.png" 2>/dev/null || return 1
    problems=""
    for i in $(seq 16); do
        got="$(lamp "$i")"
        case $i in
        1 | 4 | 12) want="0,255,0" ;;
        13 | 14 | 15 | 16) want="hidden" ;;
        *) want="0,128,0" ;;
        esac
        if [ "$want" = hidden ]; then
            [ "$got" = "0,255,0" ] || [ "$got" = "0,128,0" ] && problems+=" lamp$i=$got(should be hidden)"
        else
            [ "$got" = "$want" ] || problems+=" lamp$i=$got(want $want)"
        fi
    done
    # The chart (chartView, 593x239 at (8,18) in axisGroup at (4,120)): the
    # traces of X, Y, Z and R in green, blue, maroon and olive.
    colours="$(convert "$work/shot.png" -crop "593x239+$((cx + 12))+$((cy + 138))" +repage -depth 8 \
        -format %c histogram:info:-)"
    for trace in "0,128,0" "0,0,255" "128,0,0" "128,128,0"; do
        grep -q "($trace)" <<<"$(sed 's/ //g' <<<"$colours")" || problems+=" no-trace($trace)"
    done
    [ -z "$problems" ]
}

# The buttons go down 0.3 s after the stick is opened and the chart fills
# as it scrolls.
e2e_wait_for_check || fail "screenshot check:$problems"

e2e_quit "$wid"
[ -f "$work/abs.log" ] || fail "the emulated stick left no record of new axis values"
[ -s "$work/abs.log" ] && fail "the window set axis values: $(cat "$work/abs.log")"
echo "PASS: lamps, traces and Ctrl+Q"
