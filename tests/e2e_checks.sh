#!/usr/bin/env bash
# End to end: the checks of an emulated Xbox 360 style pad
# (emulated/devices/gamepad.device) that goes through a session: the left
# stick twice round along its edge at 1000 reports a second, let go at the
# centre, every button pressed for 40 ms, the hat round its eight
# directions, each trigger pulled to its end and let go. The right stick
# stays where it is.
#   --report 0 --json: its "checks" must say so (left stick round, every
#   button pressed, both triggers at both ends, the hat all round, 1000 Hz
#   polling; the right stick not yet circled), and the text report's
#   Checks block the same;
#   --checks under Xvfb: the details open on their checks, which show the
#   left stick's outline (pixels of its colour) and eight sound verdicts.
#   e2e_checks.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
# Exits 77 (skipped) when a tool it needs is missing. E2E_KEEP_SHOT=FILE
# keeps the picture that was checked (docs/checks.png is one).
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3"
. "$(dirname "$0")/e2e_session.sh" xdotool import convert python3

# The session, starting LEAD ms after the node is opened. Where each axis
# is when the checks start decides what it is, so the first report is a
# nudge well inside the stick's dead zone (the replay starts at once) and
# the session waits for the program. Microseconds without leading zeros:
# umockdev reads them as octal.
session() { # LEAD TURNS
    python3 - "$1" "$2" <<'PY'
import math, sys
lead, turns = float(sys.argv[1]), float(sys.argv[2])
out = []
def ev(ms, t, code, value):
    us = int(round(ms * 1000))
    out.append(f"E: {us // 1000000}.{us % 1000000} {t:04x} {code:04x} {value}")
ABS_X, ABS_Y, ABS_Z, ABS_RZ, HAT0X, HAT0Y = 0x00, 0x01, 0x02, 0x05, 0x10, 0x11
ev(0, 3, ABS_X, 1); ev(0, 0, 0, 0)
t = lead
# Along the edge, a turn in 1050 reports; each report moves the stick.
last = None
for k in range(int(turns * 1050)):
    a = 2 * math.pi * k / 1050
    xy = [max(-32768, min(32767, round(-0.5 + 32767.5 * v))) for v in (math.cos(a), -math.sin(a))]
    for code, v, before in zip((ABS_X, ABS_Y), xy, last or (None, None)):
        if v != before:
            ev(t, 3, code, v)
    ev(t, 0, 0, 0)
    last = xy
    t += 1
ev(t, 3, ABS_X, 0); ev(t, 3, ABS_Y, 0); ev(t, 0, 0, 0)
t += 800
# BTN_SOUTH, EAST, NORTH, WEST, TL, TR, SELECT, START, MODE, THUMBL, THUMBR.
for code in (0x130, 0x131, 0x133, 0x134, 0x136, 0x137, 0x13a, 0x13b, 0x13c, 0x13d, 0x13e):
    ev(t, 1, code, 1); ev(t, 0, 0, 0); t += 40
    ev(t, 1, code, 0); ev(t, 0, 0, 0); t += 30
for x, y in ((0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, 0)):
    ev(t, 3, HAT0X, x); ev(t, 3, HAT0Y, y); ev(t, 0, 0, 0); t += 40
for code in (ABS_Z, ABS_RZ):
    for v in list(range(8, 256, 8)) + [255] + list(range(248, -1, -8)):
        ev(t, 3, code, v); ev(t, 0, 0, 0); t += 4
print("\n".join(out))
PY
}
session 1000 2 >"$work/report.events" || fail "the session's events"
session 2000 4 >"$work/window.events" || fail "the session's events"

# The report: the session ends 5.4 s after the node is opened.
"$emulate" --paced --events "$work/report.events" "$devices/gamepad.device" -- \
    "$quivermark" --report 0 --seconds 7 --json >"$work/report.json" 2>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "--report --json ended with $status: $(cat "$work/stderr")"

python3 - "$work/report.json" <<'PY' || fail "the checks of the JSON report: $(cat "$work/report.json")"
import json, sys
c = json.load(open(sys.argv[1]))["checks"]
problems = []
def want(what, got, expected):
    if got != expected:
        problems.append(f"{what}: {got!r}, want {expected!r}")
def within(what, got, low, high):
    if not (isinstance(got, (int, float)) and low <= got <= high):
        problems.append(f"{what}: {got!r}, want {low}..{high}")
def check(what, got, verdict, figure):
    want(what, (got["verdict"], got["figure"]), (verdict, figure))

want("checks", sorted(c), ["axes", "buttons", "hats", "polling", "sticks", "travel"])
want("roles", [(a["axis"], a["kind"], a["rule"]) for a in c["axes"]],
     [("ABS_X", "stick_x", "stick_x_y"), ("ABS_Y", "stick_y", "stick_x_y"), ("ABS_Z", "travel", "rests_at_end"),
      ("ABS_RX", "stick_x", "stick_rx_ry"), ("ABS_RY", "stick_y", "stick_rx_ry"),
      ("ABS_RZ", "travel", "rests_at_end"), ("ABS_HAT0X", "hat_x", "hat"), ("ABS_HAT0Y", "hat_y", "hat")])
for a in c["axes"]:
    if not a["reason"]:
        problems.append(f"{a['axis']}: no reason")

left, right = c["sticks"]
want("left stick", (left["name"], left["x_axis"], left["y_axis"]), ("left_stick", "ABS_X", "ABS_Y"))
check("left circularity", left["circularity"], "sound", "circularity_error_mean_percent")
want("left sectors", left["sectors_reached"], 72)
want("left missing", left["missing_directions"], "")
within("left circularity error", left["circularity_error_mean_percent"], 0, 1)
within("left reach", left["reach_mean_percent"], 99, 100.01)
check("left centre", left["centre"], "sound", "rest_offset_percent")
within("left rests", left["rests"], 1, 3)
within("left rest offset", left["rest_offset_percent"], 0, 0.1)
want("left flat", (left["declared_flat_units"], round(left["declared_flat_percent"], 2)), (128, 0.39))
want("right stick", (right["name"], right["x_axis"], right["y_axis"]), ("right_stick", "ABS_RX", "ABS_RY"))
check("right circularity", right["circularity"], "not_yet", "sectors_reached")
want("right next step", right["circularity"]["next_step"], "Circle the right stick slowly along its edge, twice")

want("travel axes", [t["axis"] for t in c["travel"]], ["ABS_Z", "ABS_RZ"])
for t in c["travel"]:
    check(t["axis"], t["check"], "sound", "ends_reached")
    want(t["axis"] + " ends", (t["reaches_minimum"], t["reaches_maximum"], t["check"]["value"]), (True, True, 2))
    want(t["axis"] + " range", (t["lowest_percent"], t["highest_percent"]), (0, 100))

hat, = c["hats"]
check("hat", hat["check"], "sound", "directions_reached")
want("hat directions", (hat["directions_reached"], hat["directions_missing"]), (8, []))

b = c["buttons"]
check("buttons", b["check"], "sound", "buttons_not_pressed")
want("buttons", (b["buttons"], b["buttons_pressed"], b["not_pressed"], b["bouncing"]), (11, 11, [], []))

p = c["polling"]
check("polling", p["check"], "sound", "stability_percent")
within("intervals", p["intervals"], 2000, 2100)
want("polling", (p["reporting_interval_us"], p["rate_class_hz"], p["histogram_bin_us"], len(p["histogram"])),
     (1000, 1000, 125, 160))
within("stability", p["stability_percent"], 95, 100)
want("intervals in the histogram", sum(p["histogram"]) + p["histogram_overflow"], p["intervals"])
for p_ in problems:
    print(p_)
sys.exit(1 if problems else 0)
PY

"$emulate" --paced --events "$work/report.events" "$devices/gamepad.device" -- \
    "$quivermark" --report 0 --seconds 7 >"$work/report.txt" 2>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "--report ended with $status: $(cat "$work/stderr")"
grep -qx "Checks" "$work/report.txt" || fail "no Checks block in: $(cat "$work/report.txt")"
for pattern in '^Left stick circularity +sound +error 0\.[0-9] %' '^Left stick centre +sound +offset' \
    '^Right stick circularity +not yet +0 of 72 sectors.*\. Next: Circle the right stick slowly along its edge, twice$' \
    '^ABS_Z travel +sound +2 of 2 ends' '^ABS_RZ travel +sound +2 of 2 ends' \
    '^Hat ABS_HAT0X/ABS_HAT0Y +sound +8 of 8 directions$' '^Buttons +sound +11 of 11 pressed$' \
    '^Polling +sound +stability [0-9.]+ % at 1\.000 ms \(1000 Hz\)'; do
    grep -qE "$pattern" "$work/report.txt" || fail "no line like '$pattern' in: $(cat "$work/report.txt")"
done

# The window, opened on the checks.
"$emulate" --paced --events "$work/window.events" "$devices/gamepad.device" -- "$quivermark" --checks \
    >"$work/app.log" 2>&1 &
app_pid=$!
main="$(xsession_window "$app_pid" 600)" || fail "no window named Quivermark: $(cat "$work/app.log")"
details="$(xsession_window "$app_pid" 600 'Device Details')" || fail "--checks opened no window named Device Details"

pixels() { # colour -> how many pixels of it
    convert "$work/shot.png" -alpha off txt:- | grep -ci "$1"
}
shapes() { # colour -> number of shapes of at least 50 pixels
    convert "$work/shot.png" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
        -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
        awk '$NF ~ /255,255,255|white/ && $(NF-1) + 0 >= 50 { n++ } END { print n + 0 }'
}
check() {
    import -display "$DISPLAY" -window "$details" -strip "$work/shot.png" 2>/dev/null || return 1
    # The left stick's outline: most of a circle of radius 96 in its colour
    # (StickPlotView::OutlineColour); and a green swatch for each of the
    # eight sound checks, the last of them once the session is over.
    outline="$(pixels '#1F5FD0')"
    sound="$(shapes '#2EA043')"
    [ "$outline" -ge 400 ] && [ "$sound" -eq 8 ]
}
e2e_wait_for_check || fail "the checks show $outline pixels of outline and $sound sound verdicts, want 400 or more and 8"

e2e_quit "$main"
echo "PASS: the checks of a pad's session, in the JSON and text reports and in the window opened by --checks"
