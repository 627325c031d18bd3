#!/usr/bin/env bash
# End to end: evemu's own tools (evemu-describe, evemu-record) read the
# emulated flight stick, rumble pad and force-feedback wheel (MSC_SCAN with
# each button), and quivermark --replay FILE --report must open each file
# they write and give what the file holds, counted here with awk over its
# lines: the name, the axes of the A: lines, the buttons and force feedback
# of the tools' own listing in the header, and for a recording the reports,
# the presses of each button and each axis's lowest and highest value.
#   e2e_evemu_tools.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR STREAM-AWK
# Exits 77 (skipped) when evemu-tools or python3 is missing.
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3" stream="$4"

for tool in evemu-describe evemu-record python3 timeout; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
fail() {
    echo "FAIL: $*"
    exit 1
}

# What the file says, as "key value" lines.
counted() { # FILE
    awk '
        function hex(s,    i, n) {
            n = 0
            for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
            return n
        }
        /^#   Event type / { type = $4 + 0 }
        /^#     Event code / {
            code = $4 + 0
            if (type == 1) print "button", code
            if (type == 21) { name = $5; gsub(/[()]/, "", name); print "ff", name }
        }
        /^#       Value / && type == 3 { low[code] = high[code] = $3 + 0; seen[code] = 1 }
        /^N: / { sub(/^N: /, ""); print "name", $0 }
        /^A: / { print "axis", hex($2) }
        /^E: / {
            t = hex($3); c = hex($4); v = $5 + 0
            if (t == 0 && c == 0) reports++
            if (t == 1 && v == 1) presses[c]++
            if (t == 3) {
                if (!(c in seen) || v < low[c]) low[c] = v
                if (!(c in seen) || v > high[c]) high[c] = v
                seen[c] = 1
            }
        }
        END {
            print "reports", reports + 0
            for (c in presses) print "presses", c, presses[c]
            for (c in seen) print "range", c, low[c], high[c]
        }' "$1"
}

# Compares the JSON report with the counts; prints what differs.
compare() { # REPORT-JSON COUNTS
    python3 - "$1" "$2" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
want = {"button": [], "ff": [], "axis": [], "presses": {}, "range": {}}
for line in open(sys.argv[2]):
    key, _, rest = line.rstrip("\n").partition(" ")
    if key in ("button", "axis"):
        want[key].append(int(rest))
    elif key == "ff":
        want["ff"].append(rest)
    elif key == "presses":
        code, n = rest.split()
        want["presses"][int(code)] = int(n)
    elif key == "range":
        code, low, high = rest.split()
        want["range"][int(code)] = (int(low), int(high))
    else:
        want[key] = rest
problems = []
def check(what, got, expected):
    if got != expected:
        problems.append(f"{what}: {got!r}, counted {expected!r}")
check("name", report["device"]["name"], want["name"])
check("axes", [a["code"] for a in report["axes"]], want["axis"])
check("buttons", [b["code"] for b in report["buttons"]], want["button"])
ff = report["force_feedback"]
check("force feedback", [] if ff is None else sorted(ff["effects"] + ff["waveforms"]), sorted(want["ff"]))
check("reports", report["reports"]["count"], int(want["reports"]))
check("lost", report["reports"]["lost"], 0)
for b in report["buttons"]:
    check(f"presses of {b['name']}", b["presses"], want["presses"].get(b["code"], 0))
for a in report["axes"]:
    if a["code"] in want["range"]:
        check(f"range of {a['name']}", (a["lowest"], a["highest"]), want["range"][a["code"]])
print("\n".join(problems))
PY
}

# Each device's stream: X's rest and range, the button, MSC_SCAN with it.
awk -v rest=512 -v xmin=0 -v xmax=1023 -v key=288 -v msc=1 -v scan=589825 -f "$stream" >"$work/flightstick.events"
awk -v rest=0 -v xmin=-32768 -v xmax=32767 -v key=304 -f "$stream" >"$work/rumblepad.events"
awk -v rest=32768 -v xmin=0 -v xmax=65535 -v key=288 -v msc=1 -v scan=589825 -f "$stream" >"$work/ffwheel.events"

for device in flightstick rumblepad ffwheel; do
    desc="$work/$device.desc" rec="$work/$device.rec"
    "$emulate" "$devices/$device.device" -- evemu-describe /dev/input/event3 >"$desc" 2>"$work/err" ||
        fail "evemu-describe of $device: $(cat "$work/err")"
    # evemu-record records until it is stopped: the stream has ended by then.
    "$emulate" --events "$work/$device.events" "$devices/$device.device" -- \
        timeout -s INT 4.5 evemu-record /dev/input/event3 >"$rec" 2>"$work/err"
    [ $? -eq 124 ] || fail "evemu-record of $device: $(cat "$work/err")"
    grep -q '^E: ' "$rec" || fail "evemu-record of $device wrote no events"

    for file in "$desc" "$rec"; do
        grep -qx 'B: 00 0b 00 00 00 00 00 00 00' "$file" || fail "$file: no B: 00 0b line as evemu writes it"
        "$quivermark" --replay "$file" --report 0 --json >"$work/report.json" 2>"$work/err" ||
            fail "$file does not open: $(cat "$work/err")"
        counted "$file" >"$work/counts"
        problems="$(compare "$work/report.json" "$work/counts")" || fail "$file: cannot compare: $problems"
        [ -z "$problems" ] || fail "$file: $problems"
        "$quivermark" --replay "$file" --report 0 >"$work/report.txt" 2>"$work/err" || fail "$file: $(cat "$work/err")"
        line="$(grep '^Force feedback:' "$work/report.txt")"
        if [ "$device" = flightstick ]; then
            [ "$line" = "Force feedback: none" ] || fail "$file: $line"
        else
            case "$line" in
            *FF_PERIODIC*"; as recorded, a replay plays none") ;;
            *) fail "$file: $line" ;;
            esac
        fi
    done
    echo "ok: $device: $(grep -c '^E: ' "$rec") events recorded; $(sed -n 's/^reports //p' "$work/counts") reports"
done
echo "PASS"
