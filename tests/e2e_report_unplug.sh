#!/usr/bin/env bash
# End to end: the emulated flight stick unplugged while quivermark --report
# reads it, in both orders: udev's "remove" first, and the node failing
# first (ENODEV), with udev's "remove" after, as on real hardware. The
# stream (paced, 1000 reports a second from when the program opens the
# node, each moving X):
#   X   rises by one a report from 100 to 900 until 0.8 s, then 900 and 899
#       in turn;
#   button 1 (BTN_TRIGGER) held from 0.2 s to 0.3 s.
# The stick is unplugged at 1 s, after its 1000th report; what would follow
# (X at 50 and 51, button 2 pressed) is never sent. The report, asked for
# 30 s, must end when the stick leaves and print what it measured until
# then: as JSON, with "left" and the time it left; as text, with a line
# saying so. Standard error says it left; the exit status is 1.
#   e2e_report_unplug.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3"

for tool in python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

awk 'function ev(ms, type, code, value) {
         # No leading zeros in the microseconds: umockdev reads them as octal.
         printf "E: %d.%d %04x %04x %d\n", int(ms / 1000), (ms % 1000) * 1000, type, code, value
     }
     BEGIN {
         for (k = 0; k < 2000; k++) {
             ms = k
             if (k <= 800)
                 x = 100 + k
             else if (k < 1000)
                 x = (k % 2) ? 899 : 900
             else
                 x = (k % 2) ? 51 : 50
             ev(ms, 3, 0, x)
             if (k == 200) ev(ms, 1, 288, 1)
             if (k == 300) ev(ms, 1, 288, 0)
             if (k == 1500) ev(ms, 1, 289, 1)
             ev(ms, 0, 0, 0)
         }
     }' >"$work/stick.events"

left_line="quivermark: the joystick at ID 0 left while it was read."

# report NAME [EMULATE-OPTION...] -- [QUIVERMARK-OPTION...]: --report 0
# against the stick unplugged at 1 s; output in $work/NAME.out and .err.
report() {
    local name="$1" emulate_options=()
    shift
    while [ "$1" != "--" ]; do
        emulate_options+=("$1")
        shift
    done
    shift
    "$emulate" --paced --events "$work/stick.events" --unplug-at 1000 "${emulate_options[@]}" \
        "$devices/flightstick.device" -- "$quivermark" --report 0 --seconds 30 "$@" \
        >"$work/$name.out" 2>"$work/$name.err"
    local status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1: $(cat "$work/$name.err")"
    [ "$(cat "$work/$name.err")" = "$left_line" ] || fail "$name: standard error: $(cat "$work/$name.err")"
}

for order in udev-first hang-up-first; do
    options=()
    [ "$order" = hang-up-first ] && options=(--hang-up-first)
    report "$order" "${options[@]}" -- --json
    python3 - "$work/$order.out" <<'PY' || fail "$order: the JSON report: $(cat "$work/$order.out")"
import json, sys
r = json.load(open(sys.argv[1]))
problems = []
def want(what, got, expected):
    if got != expected:
        problems.append(f"{what}: {got!r}, want {expected!r}")
def within(what, got, low, high):
    if not (isinstance(got, (int, float)) and not isinstance(got, bool) and low <= got <= high):
        problems.append(f"{what}: {got!r}, want {low}..{high}")

want("left", r.get("left"), True)
# Unplugged 1 s after the program opened the node (later when the paced
# stream waits for it), well before the 30 s.
within("left after seconds", r.get("left_after_seconds"), 0.3, 29)
within("seconds", r["seconds"], r.get("left_after_seconds", 0) - 0.25, r.get("left_after_seconds", 0) + 0.25)
d = r["device"]
want("device", (d["name"], d["node"], d["vendor"], d["product"]),
     ("Logitech Logitech Extreme 3D", "/dev/input/event3", "046d", "c215"))
rep = r["reports"]
# 1000 reports were sent; the last few may wait unread in the node's queue
# (at most 63 reports of this stick) when it fails.
within("reports", rep["count"], 900, 1000)
want("lost", rep["lost"], 0)
want("interval p50", rep["interval_p50_us"], 1000)
x = {a["name"]: a for a in r["axes"]}["ABS_X"]
want("X lowest, highest", (x["lowest"], x["highest"]), (100, 900))
buttons = {b["name"]: b for b in r["buttons"]}
want("BTN_TRIGGER presses", buttons["BTN_TRIGGER"]["presses"], 1)
want("BTN_THUMB presses", buttons["BTN_THUMB"]["presses"], 0)
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
done

# The same as text.
report text --hang-up-first --
grep -qE '^The joystick left after [0-9]+\.[0-9]{2} s, while it was read: these are its figures until then\.$' \
    "$work/text.out" || fail "no line on the leaving in: $(cat "$work/text.out")"
grep -qxF "Name:           Logitech Logitech Extreme 3D" "$work/text.out" || fail "text: $(cat "$work/text.out")"
grep -qE '^ABS_X +[0-9]+ +0 +1023 +0 +0 +0 +100 +900 ' "$work/text.out" || fail "ABS_X line: $(cat "$work/text.out")"
grep -qE '^BTN_TRIGGER +no +1 +0$' "$work/text.out" || fail "BTN_TRIGGER line: $(cat "$work/text.out")"
echo "PASS: the figures until the stick left, as JSON in either order of leaving and as text; status 1"
