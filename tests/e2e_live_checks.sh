#!/usr/bin/env bash
# End to end: the checks of the emulated flight stick moving by itself
# (quivermark_emulate --flight-stick), read live for half a second, fifty
# times: the stick and the throttle are anywhere in their waves when the
# checks start, as when a person starts the program with the stick pushed.
# Every run must see X and Y as one stick, and no clock step: the events
# that waited before the program set its clock are not a step of it.
#   e2e_live_checks.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR [RUNS]
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3" runs="${4:-50}"

command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
for run in $(seq "$runs"); do
    if ! "$emulate" --flight-stick 5 "$devices/flightstick.device" -- \
        "$quivermark" --report 0 --seconds 0.5 --json >"$work/report.json" 2>"$work/err"; then
        echo "FAIL: run $run: the report failed: $(cat "$work/err")"
        failed=$((failed + 1))
        continue
    fi
    if ! why="$(python3 - "$work/report.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
kinds = {a["axis"]: (a["kind"], a["rule"]) for a in report["checks"]["axes"]}
wrong = []
for axis, kind in (("ABS_X", "stick_x"), ("ABS_Y", "stick_y")):
    if kinds.get(axis, ("missing",))[0] != kind:
        wrong.append(f"{axis} is {kinds.get(axis)}, not {kind}")
if report["reports"]["clock_steps"] != 0:
    wrong.append(f"clock_steps {report['reports']['clock_steps']}")
print("; ".join(wrong))
sys.exit(1 if wrong else 0)
PY
)"; then
        echo "FAIL: run $run: $why"
        failed=$((failed + 1))
    fi
done
echo "$((runs - failed)) of $runs runs: X/Y a stick, no clock step"
[ "$failed" -eq 0 ]
