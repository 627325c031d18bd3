#!/usr/bin/env bash
# End to end: quivermark --rumble against emulated devices, seen through
# what the emulated node recorded (--ff-log): on the rumble pad one rumble
# with the strengths and time asked, played and then stopped and removed,
# through a descriptor of its own opened for reading and writing; the
# defaults; on a device without rumble (the flight stick) status 1 with
# the reason and no open for writing; no device at the ID, status 1; bad
# arguments, status 2 before anything is opened. (A wheel with periodic
# effects has rumble too: the kernel plays it as a wave.)
#   e2e_rumble.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# rumble EXPECTED-STATUS NAME DEVICE ARGS...: quivermark --rumble ARGS on
# the emulated DEVICE; output in $work/NAME.out, .err and .log (the node's).
rumble() {
    local want="$1" name="$2" device="$3"
    shift 3
    "$emulate" --ff-log "$work/$name.log" "$devices/$device.device" -- \
        "$quivermark" --rumble "$@" >"$work/$name.out" 2>"$work/$name.err"
    local got=$?
    [ "$got" -eq "$want" ] ||
        fail "$name: exit status $got, not $want: $(cat "$work/$name.err") $(cat "$work/$name.log" 2>/dev/null)"
}
# The node's requests without their times: "file 2 open read-write", ...
requests() {
    sed -E 's/^ *[0-9]+\.[0-9]+ //' "$work/$1.log"
}

# 80 % of 0xffff is 52428, 20 % is 13107.
rumble 0 pad rumblepad 0 --strong 80 --weak 20 --ms 300
[ "$(cat "$work/pad.out")" = "quivermark: ID 0: playing rumble (effect 0) for 0.3 s" ] ||
    fail "pad: it said: $(cat "$work/pad.out")"
[ -s "$work/pad.err" ] && fail "pad: it complained: $(cat "$work/pad.err")"
writer="$(requests pad | sed -nE 's/^file ([0-9]+) open read-write$/\1/p')"
[ "$(printf '%s\n' "$writer" | grep -c .)" -eq 1 ] || fail "pad: not one file for writing: $(requests pad)"
requests pad | grep -E "^file $writer " | sed -E "s/^file $writer //" >"$work/pad.writer"
expected="open read-write
upload FF_RUMBLE strong 52428 weak 13107 direction 0x0000 length 300 delay 0 -> effect 0
play effect 0 count 1
stop effect 0
remove effect 0
close"
[ "$(cat "$work/pad.writer")" = "$expected" ] || fail "pad: the writer asked: $(cat "$work/pad.writer")"
# Every other file only read.
others="$(requests pad | grep -vE "^file $writer " | grep -vE '^file [0-9]+ (open read|close|count -> [0-9]+)$')"
[ -z "$others" ] || fail "pad: other requests: $others"

# The defaults: half strength on both motors, half a second.
rumble 0 defaults rumblepad 0
requests defaults | grep -qx "file [0-9]* upload FF_RUMBLE strong 32767 weak 32767 direction 0x0000 length 500 delay 0 -> effect 0" ||
    fail "defaults: $(requests defaults)"

# No rumble: the reason, and nothing opened for writing.
for device in flightstick; do
    rumble 1 "$device" "$device" 0
    grep -qx "quivermark: ID 0: the device has no rumble (FF_RUMBLE)." "$work/$device.err" ||
        fail "$device: it said: $(cat "$work/$device.err")"
    [ -s "$work/$device.out" ] && fail "$device: it printed: $(cat "$work/$device.out")"
    requests "$device" | grep -qE 'open (read-write|write)' && fail "$device: opened for writing: $(requests "$device")"
    requests "$device" | grep -qE '(upload|play|write)' && fail "$device: asked the device: $(requests "$device")"
done

# No device at the ID.
rumble 1 empty rumblepad 3
grep -qx "quivermark: ID 3 holds no joystick." "$work/empty.err" || fail "empty: it said: $(cat "$work/empty.err")"
requests empty | grep -qE 'open (read-write|write)' && fail "empty: opened for writing: $(requests empty)"

# Bad arguments: status 2 and the reason, the device never touched.
for args in "0 --strong 101" "0 --weak -5" "0 --ms 5001" "0 --ms 0" "x" "16"; do
    # shellcheck disable=SC2086 # the arguments, split
    rumble 2 bad rumblepad $args
    grep -q "wants" "$work/bad.err" || fail "--rumble $args said: $(cat "$work/bad.err")"
    requests bad | grep -qE 'open (read-write|write)' && fail "--rumble $args opened for writing"
done
echo "PASS: --rumble played as asked and recorded; no rumble, no device: status 1; bad arguments: status 2"
