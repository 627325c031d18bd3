#!/usr/bin/env bash
# End to end: quivermark --details on its own Xvfb display, reading an
# emulated 25-button HOTAS (emulated/devices/hotas.device) that holds the odd
# buttons. Checks on a picture of the details window that all 25 buttons
# show: 13 lime lamps and 12 green ones. Then Ctrl+Q in the main window
# must end the program with status 0.
#   e2e_details.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
# Exits 77 (skipped) when a tool it needs is missing. E2E_KEEP_SHOT=FILE
# keeps the picture that was checked.
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3"
. "$(dirname "$0")/e2e_session.sh" xdotool import convert
# The odd buttons of the 25 (codes 0x120 to 0x12f, then 0x2c0 to 0x2c8) go
# down 0.3 s after the node is opened and stay down.
{
    n=0
    for code in $(seq 288 303) $(seq 704 712); do
        n=$((n + 1))
        [ $((n % 2)) -eq 1 ] && printf 'E: 0.300000 0001 %04x 1\n' "$code"
    done
    echo "E: 0.300000 0000 0000 0"
} >"$work/hotas.events"

"$emulate" --events "$work/hotas.events" "$devices/hotas.device" -- "$quivermark" --details >"$work/app.log" 2>&1 &
app_pid=$!

# A busy machine slows the program and the screenshots alike, so the limits
# are generous and only matter when something is wrong.
main="$(xsession_window "$app_pid" 600)" || fail "no window named Quivermark: $(cat "$work/app.log")"
details="$(xsession_window "$app_pid" 600 'Device Details')" || fail "--details opened no window named Device Details"

# Lamps are filled circles of one colour: count the shapes of each colour.
lamps() { # colour -> number of shapes of at least 50 pixels
    convert "$work/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" \
        -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
        awk '$NF ~ /255,255,255|white/ && $(NF-1) + 0 >= 50 { n++ } END { print n + 0 }'
}
check() {
    import -display "$DISPLAY" -window "$details" "$work/shot.png" 2>/dev/null || return 1
    lit="$(lamps 'rgb(0,255,0)')"
    unlit="$(lamps 'rgb(0,128,0)')"
    [ "$lit" -eq 13 ] && [ "$unlit" -eq 12 ]
}
# The buttons go down 0.3 s after the node is opened.
e2e_wait_for_check || fail "the details window shows $lit lit and $unlit unlit lamps, want 13 and 12"

e2e_quit "$main"
echo "PASS: all 25 buttons of the HOTAS in the details window, and Ctrl+Q"
