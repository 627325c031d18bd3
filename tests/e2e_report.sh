#!/usr/bin/env bash
# End to end: quivermark --report against the emulated flight stick
# streaming a known stream of 1000 reports a second, each stamped with the
# time it was due (the stream starts when the program opens the node):
#   X   one period of a sine between 100 and 900 until 2 s, then at rest,
#       500 and 502 in turn, with one report at 800 at 2.501 s (a jump of
#       300 each way);
#   button 1 (BTN_TRIGGER) held 5 ms from 1.5 s, button 2 (BTN_THUMB) held
#   200 ms from 1.6 s; Y, the other axes and buttons never move.
# Reports last 3 s or more, so their last second is all rest. The JSON
# report must give those figures; the text report the same facts; an
# empty ID exit status 1 and a bad argument 2, each with a message.
# The stream is paced: on a machine too busy to read it in time it waits for
# the program rather than overflowing its queue, so the figures stay known.
#   e2e_report.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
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

# 20 s of stream, more than the report takes even on a busy machine; the
# stream ends when the program does.
awk 'function ev(ms, type, code, value) {
         # No leading zeros in the microseconds: umockdev reads them as octal.
         printf "E: %d.%d %04x %04x %d\n", int(ms / 1000), (ms % 1000) * 1000, type, code, value
     }
     BEGIN {
         pi = 3.141592653589793
         for (k = 0; k < 20000; k++) {
             ms = 1000 + k
             if (k < 1000)
                 x = int(500 + 400 * sin(2 * pi * k / 1000) + 0.5)
             else
                 x = (k % 2) ? 502 : 500
             if (k == 1501)
                 x = 800
             # The kernel passes on only changes, and a report without one
             # is no report: every report moves X, a value equal to the
             # last by one towards the centre.
             if (k > 0 && x == last)
                 x += (x >= 500) ? -1 : 1
             last = x
             ev(ms, 3, 0, x)
             if (k == 500) ev(ms, 1, 288, 1)
             if (k == 505) ev(ms, 1, 288, 0)
             if (k == 600) ev(ms, 1, 289, 1)
             if (k == 800) ev(ms, 1, 289, 0)
             ev(ms, 0, 0, 0)
         }
     }' >"$work/stick.events"

"$emulate" --paced --events "$work/stick.events" "$devices/flightstick.device" -- \
    "$quivermark" --report 0 --seconds 4 --json >"$work/report.json" 2>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "--report --json ended with $status: $(cat "$work/stderr")"
[ -s "$work/stderr" ] && fail "--report wrote to standard error: $(cat "$work/stderr")"

python3 - "$work/report.json" <<'PY' || fail "figures of the JSON report"
import json, sys
r = json.load(open(sys.argv[1]))
problems = []
def want(what, got, expected):
    if got != expected:
        problems.append(f"{what}: {got!r}, want {expected!r}")
def within(what, got, low, high):
    if not (isinstance(got, (int, float)) and low <= got <= high):
        problems.append(f"{what}: {got!r}, want {low}..{high}")

want("id", r["id"], 0)
within("seconds", r["seconds"], 3.9, 30)
d = r["device"]
want("device", {k: d[k] for k in ("name", "node", "bus", "vendor", "product", "version", "phys", "uniq", "udev")},
     {"name": "Logitech Logitech Extreme 3D", "node": "/dev/input/event3", "bus": "usb", "vendor": "046d",
      "product": "c215", "version": "0110", "phys": "usb-0000:00:14.0-2/input0", "uniq": "", "udev": ["joystick"]})
rep = r["reports"]
want("interval p50", rep["interval_p50_us"], 1000)
want("interval p99", rep["interval_p99_us"], 1000)
want("lost", rep["lost"], 0)
# The last second ends now, by the host's clock; on a busy machine the
# paced stream falls behind it, and the end of that second stays empty.
# Every report moves X, so both rates are the same whatever the machine.
within("reports per second", rep["per_second"], 1, 1000)
within("reports", rep["count"], 3000, 20000)

axes = {a["name"]: a for a in r["axes"]}
want("axes", list(axes), ["ABS_X", "ABS_Y", "ABS_RZ", "ABS_THROTTLE", "ABS_HAT0X", "ABS_HAT0Y"])
x = axes["ABS_X"]
want("X range", (x["min"], x["max"], x["fuzz"], x["flat"], x["resolution"]), (0, 1023, 0, 0, 0))
want("X lowest", x["lowest"], 100)
want("X highest", x["highest"], 900)
want("X largest jump", x["largest_jump"], 300)
want("X noise peak to peak", x["noise_peak_to_peak"], 2)
# 500 and 502 held half the second each: 1; less when the end of the
# second is empty and the last value weighs more.
within("X noise stddev", x["noise_stddev"], 0.6, 1.0)
want("X events per second", x["events_per_second"], rep["per_second"])
within("X value", x["value"], 500, 502)
y = axes["ABS_Y"]
want("Y", (y["value"], y["lowest"], y["highest"], y["largest_jump"], y["noise_stddev"], y["events_per_second"]),
     (512, 512, 512, 0, 0, 0))

buttons = {b["name"]: b for b in r["buttons"]}
want("buttons", len(buttons), 12)
want("BTN_TRIGGER", buttons.pop("BTN_TRIGGER"), {"code": 288, "name": "BTN_TRIGGER", "down": False, "presses": 1, "short_presses": 1})
want("BTN_THUMB", buttons.pop("BTN_THUMB"), {"code": 289, "name": "BTN_THUMB", "down": False, "presses": 1, "short_presses": 0})
for name, b in buttons.items():
    want(name, (b["down"], b["presses"], b["short_presses"]), (False, 0, 0))
want("not readable", r["not_readable"], [])
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY

# The same facts as text.
"$emulate" --paced --events "$work/stick.events" "$devices/flightstick.device" -- \
    "$quivermark" --report 0 --seconds 3 >"$work/report.txt" 2>"$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "--report ended with $status: $(cat "$work/stderr")"
for line in "Quivermark details of joystick ID 0, over 3.0 s" \
    "Name:           Logitech Logitech Extreme 3D" \
    "Event node:     /dev/input/event3" \
    "Vendor:product: 046d:c215"; do
    grep -qxF "$line" "$work/report.txt" || fail "no line \"$line\" in: $(cat "$work/report.txt")"
done
grep -qE '^Reports: [0-9]+ per second, interval p50 1\.000 ms, p99 1\.000 ms; [0-9]+ since reset, 0 lost \(SYN_DROPPED\)$' \
    "$work/report.txt" || fail "reports line: $(cat "$work/report.txt")"
grep -qE '^ABS_X +50[02] +0 +1023 +0 +0 +0 +100 +900 +[0-9.]+ +2 +300 +[0-9]+$' "$work/report.txt" ||
    fail "ABS_X line: $(cat "$work/report.txt")"
grep -qE '^BTN_TRIGGER +no +1 +1$' "$work/report.txt" || fail "BTN_TRIGGER line: $(cat "$work/report.txt")"
grep -qE '^BTN_THUMB +no +1 +0$' "$work/report.txt" || fail "BTN_THUMB line: $(cat "$work/report.txt")"

# No device at ID 3: status 1; a bad ID: status 2.
"$emulate" --paced --events "$work/stick.events" "$devices/flightstick.device" -- \
    "$quivermark" --report 3 --seconds 1 >"$work/out" 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "--report 3 ended with $status, want 1"
[ -s "$work/out" ] && fail "--report 3 printed a report: $(cat "$work/out")"
grep -q "ID 3 holds no readable joystick" "$work/stderr" || fail "--report 3 said: $(cat "$work/stderr")"
"$quivermark" --report x >"$work/out" 2>"$work/stderr"
status=$?
[ "$status" -eq 2 ] || fail "--report x ended with $status, want 2"
grep -q "wants a joystick ID" "$work/stderr" || fail "--report x said: $(cat "$work/stderr")"
echo "PASS: the report's figures from a known stream, as JSON and as text; exit statuses 1 and 2"
