#!/usr/bin/env bash
# End to end: --hwdb and --calibrate against the emulated racing wheel.
# --hwdb prints every axis as the device has it, and the real systemd-hwdb,
# compiling the lines into a scratch root and asked for the wheel's
# modalias, gives back exactly those lines (and nothing for another
# product). --calibrate sets what it is given, --hwdb then prints the new
# values, and systemd-hwdb reads those too. Every exit status with its
# message; nothing is sent to the device unless values are set, and
# --report sends nothing.
#   e2e_calibrate.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3"

command -v systemd-hwdb >/dev/null || { echo "SKIP: systemd-hwdb is not installed (Debian's udev)"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
wheel="$devices/wheel.device"
# What the kernel gives as the wheel's modalias, and another product's.
modalias='evdev:input:b0003v046DpC24Fe0111-e0,1,3,k120'
other='evdev:input:b0003v046DpC24Ee0111-e0,1,3,k120'

# query FILE MODALIAS: the properties systemd-hwdb finds for MODALIAS once
# FILE is installed in a root of its own.
query() {
    local root
    root="$(mktemp -d -p "$work")"
    mkdir -p "$root/etc/udev/hwdb.d"
    cp "$1" "$root/etc/udev/hwdb.d/61-quivermark.hwdb"
    systemd-hwdb --root="$root" update --strict 2>"$work/hwdb.err" || fail "systemd-hwdb refused $1: $(cat "$work/hwdb.err")"
    systemd-hwdb --root="$root" query "$2"
}
# properties FILE: the property lines FILE holds, as systemd-hwdb prints them.
properties() {
    sed -n 's/^ //p' "$1"
}

# --hwdb: every axis as the device has it.
"$emulate" --abs-log "$work/hwdb.abs" "$wheel" -- "$quivermark" --hwdb 0 >"$work/wheel.hwdb" 2>"$work/hwdb.stderr"
status=$?
[ "$status" -eq 0 ] || fail "--hwdb ended with $status: $(cat "$work/hwdb.stderr")"
[ -s "$work/hwdb.stderr" ] && fail "--hwdb wrote to standard error: $(cat "$work/hwdb.stderr")"
[ -f "$work/hwdb.abs" ] || fail "the emulated wheel left no record of new axis values"
[ -s "$work/hwdb.abs" ] && fail "--hwdb set axis values: $(cat "$work/hwdb.abs")"
cat >"$work/want" <<'LINES'
evdev:input:b0003v046DpC24F*
 EVDEV_ABS_00=0:65535:0:0:0
 EVDEV_ABS_01=0:255:0:0:0
 EVDEV_ABS_02=0:255:0:0:0
 EVDEV_ABS_05=0:255:0:0:0
 EVDEV_ABS_10=-1:1:0:0:0
 EVDEV_ABS_11=-1:1:0:0:0
LINES
grep -v '^#' "$work/wheel.hwdb" | diff -u "$work/want" - || fail "--hwdb's lines"
grep -q '^#   systemd-hwdb update$' "$work/wheel.hwdb" || fail "--hwdb does not say how to install its lines"
query "$work/wheel.hwdb" "$modalias" >"$work/found" || fail "systemd-hwdb query"
properties "$work/wheel.hwdb" | diff -u - "$work/found" || fail "systemd-hwdb gives other properties than --hwdb wrote"
query "$work/wheel.hwdb" "$other" >"$work/found-other"
[ -s "$work/found-other" ] && fail "the lines match another product: $(cat "$work/found-other")"

# --calibrate, then --hwdb on the same device: the new values.
"$emulate" --abs-log "$work/calibrate.abs" "$wheel" -- sh -c \
    '"$1" --calibrate 0 ABS_X=120:65400:0:16 ABS_RZ=8:240 >"$2/calibrate.out" 2>"$2/calibrate.err"
     echo $? >"$2/calibrate.status"
     "$1" --hwdb 0 >"$2/calibrated.hwdb"' sh "$quivermark" "$work" || fail "the calibrated wheel's --hwdb"
[ "$(cat "$work/calibrate.status")" -eq 0 ] || fail "--calibrate ended with $(cat "$work/calibrate.status"): $(cat "$work/calibrate.err")"
[ -s "$work/calibrate.err" ] && fail "--calibrate wrote to standard error: $(cat "$work/calibrate.err")"
cat >"$work/want" <<'OUT'
ABS_X: 0..65535 fuzz 0 flat 0 res 0 -> 120..65400 fuzz 0 flat 16 res 0
ABS_RZ: 0..255 fuzz 0 flat 0 res 0 -> 8..240 fuzz 0 flat 0 res 0
quivermark: ID 0: ABS_X and ABS_RZ set; the kernel keeps these values for every program until the device is unplugged (--hwdb 0 prints the lines that keep them).
OUT
diff -u "$work/want" "$work/calibrate.out" || fail "--calibrate's output"
cat >"$work/want" <<'SENT'
ABS_X size 24 min 120 max 65400 res 0 fuzz 0 flat 16 ok
ABS_RZ size 24 min 8 max 240 res 0 fuzz 0 flat 0 ok
SENT
diff -u "$work/want" "$work/calibrate.abs" || fail "what --calibrate sent to the device"
grep -qx ' EVDEV_ABS_00=120:65400:0:0:16' "$work/calibrated.hwdb" || fail "--hwdb after --calibrate: $(cat "$work/calibrated.hwdb")"
grep -qx ' EVDEV_ABS_05=8:240:0:0:0' "$work/calibrated.hwdb" || fail "--hwdb after --calibrate: $(cat "$work/calibrated.hwdb")"
query "$work/calibrated.hwdb" "$modalias" >"$work/found" || fail "systemd-hwdb query"
properties "$work/calibrated.hwdb" | diff -u - "$work/found" || fail "systemd-hwdb gives other properties than --hwdb wrote"

# --report reads and never sets.
"$emulate" --abs-log "$work/report.abs" --flight-stick 2 "$devices/flightstick.device" -- \
    "$quivermark" --report 0 --seconds 1 >/dev/null 2>"$work/report.err"
status=$?
[ "$status" -eq 0 ] || fail "--report ended with $status: $(cat "$work/report.err")"
[ -f "$work/report.abs" ] || fail "the emulated stick left no record of new axis values"
[ -s "$work/report.abs" ] && fail "--report set axis values: $(cat "$work/report.abs")"

# A device whose node refuses one of the axes asked for.
cat >"$work/slotted.device" <<'DEVICE'
name Slotted Stick
id 0003 1234 5678 0001
udev ID_INPUT=1 ID_INPUT_JOYSTICK=1
abs ABS_X 0 1023 512 0 0 0
abs ABS_Y 0 1023 512 0 0 0
abs ABS_MT_SLOT 0 4
key BTN_TRIGGER BTN_THUMB
DEVICE

# The exit statuses: device | arguments | status | what standard error says
# (all of it; "" for nothing) | how many requests reach the device.
try_help="Try 'quivermark --help' for the options."
while IFS='|' read -r device arguments want said sent; do
    # shellcheck disable=SC2086 # the arguments are words
    rm -f "$work/row.abs"
    "$emulate" --abs-log "$work/row.abs" "$device" -- "$quivermark" $arguments >"$work/row.out" 2>"$work/row.err"
    got=$?
    [ "$got" -eq "$want" ] || fail "$arguments: exit status $got, not $want: $(cat "$work/row.err")"
    printf '%b' "$said" | diff -u - "$work/row.err" || fail "$arguments: standard error"
    [ "$(wc -l <"$work/row.abs")" -eq "$sent" ] || fail "$arguments: $sent requests expected: $(cat "$work/row.abs")"
done <<ROWS
$wheel|--calibrate 0 ABS_Y=3:250|0||1
$wheel|--calibrate 0 ABS_Y=0:255|0||0
$wheel|--hwdb 0|0||0
$wheel|--calibrate 1 ABS_X=0:1000|1|quivermark: ID 1 holds no joystick.\n|0
$wheel|--hwdb 1|1|quivermark: ID 1 holds no joystick.\n|0
$work/slotted.device|--calibrate 0 ABS_X=0:1000 ABS_MT_SLOT=0:9|1|quivermark: ID 0: /dev/input/event3 refused ABS_MT_SLOT's values: Invalid argument.\n|3
$wheel|--calibrate 0 ABS_RX=0:1000|2|quivermark: ID 0: the device has no axis ABS_RX.\n|0
$wheel|--calibrate 0 ABS_X=0:10 ABS_Y=0:9 ABS_X=0:20|2|quivermark: ID 0: ABS_X is given more than once.\n|0
$wheel|--calibrate 0 ABS_X=900:100|2|quivermark: --calibrate: ABS_X's minimum 900 is not below its maximum 100.\n$try_help\n|0
$wheel|--calibrate 0 ABS_X=0:2147483648|2|quivermark: --calibrate: ABS_X's maximum 2147483648 is out of range: -2147483648 to 2147483647.\n$try_help\n|0
$wheel|--calibrate 0 ABS_Y=0:255:300|2|quivermark: --calibrate: ABS_Y's fuzz 300 is out of range: 0 to 255 (its range's span).\n$try_help\n|0
$wheel|--calibrate 0|2|quivermark: --calibrate wants a joystick ID and axis values: --calibrate ID AXIS=VALUES...\n$try_help\n|0
$wheel|--calibrate 0 ABS_X=0:9 --demo|2|quivermark: --calibrate sets the values of a device's own axes: a recording (--replay, --demo) has nothing to calibrate.\n$try_help\n|0
ROWS
echo "ok: --hwdb and --calibrate"
