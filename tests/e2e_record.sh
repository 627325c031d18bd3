#!/usr/bin/env bash
# End to end: quivermark --record against the emulated flight stick, and
# the recording read back.
#   - A known stream, paced, 1000 reports a second: 1 s of X moving every
#     report with button 1 held 5 ms and button 2 200 ms, a rest of 2.5 s
#     (a pause, longer than the clock-step limit), then 1 s more. The file
#     holds the description and every event sent, with its values, in
#     order and at its time; --replay FILE --report 0 --json gives the
#     figures of the live --report 0 --json of the same stream, but for
#     the fields that name the node (its node, phys and driver).
#   - The same stream unpaced, as a device sends it: not one SYN_DROPPED in
#     the recording.
#   - SIGTERM and SIGINT end a recording cleanly (status 0, the last line
#     whole, a file that replays); a stick unplugged while recorded gives
#     status 1 and a file that replays.
#   - A force-feedback wheel's recording declares its effects as the node
#     does (the B: 15 lines of evemu-describe).
#   - A disk that fills while recording: status 2, a file that ends on a
#     whole line and replays, and a last word that counts what it holds.
#   - Mistakes: a file that exists (without --force: status 2, the file
#     untouched), a folder that cannot be written and a file that takes
#     nothing (2, the system's reason),
#     an ID without a joystick (1, no file left behind), a recording that
#     does not read (2, its file and line).
#   e2e_record.sh QUIVERMARK EMULATE-TOOL DEVICES-DIR
set -uo pipefail
quivermark="$1" emulate="$2" devices="$3"

for tool in python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: running as root without setpriv (util-linux)"; exit 77; }
    # Root reads and writes anything; without these it meets modes as a user does.
    as_user=(setpriv --bounding-set -dac_override,-dac_read_search --)
fi

work="$(mktemp -d)"
bg_pid=""
cleanup() {
    [ -n "$bg_pid" ] && kill "$bg_pid" 2>/dev/null
    wait 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
stick="$devices/flightstick.device"

# The stream: reports at 1000..1999 ms and 4500..5499 ms after the node is
# opened. It begins with a report that changes nothing, which the node
# passes on as the kernel does, as nothing: the replay is timed from the
# first event, and events sent before the program has set the clock of
# its timestamps would be stamped on another clock.
awk 'function ev(ms, type, code, value) {
         # No leading zeros in the microseconds: umockdev reads them as octal.
         printf "E: %d.%d %04x %04x %d\n", int(ms / 1000), (ms % 1000) * 1000, type, code, value
     }
     BEGIN {
         pi = 3.141592653589793
         ev(0, 3, 1, 512)
         ev(0, 0, 0, 0)
         for (k = 0; k < 2000; k++) {
             ms = 1000 + (k < 1000 ? k : 2500 + k)
             x = int(500 + 400 * sin(2 * pi * k / 1000) + 0.5)
             # Every report must change X, or the node would pass on nothing.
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
     }' >"$work/stream.events"

# Recorded, and reported live, paced: every event reaches the program.
"$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 0 "$work/paced.evemu" --seconds 7 >"$work/record.out" 2>"$work/record.err"
status=$?
[ "$status" -eq 0 ] || fail "--record ended with $status: $(cat "$work/record.err")"
[ -s "$work/record.err" ] && fail "--record wrote to standard error: $(cat "$work/record.err")"
grep -qxF "Recording joystick ID 0 \"Logitech Logitech Extreme 3D\" into $work/paced.evemu for 7 s; Ctrl+C ends it." \
    "$work/record.out" || fail "--record began with: $(cat "$work/record.out")"
grep -qE "^Recorded [0-9.]+ s: 2000 reports, 4004 events, 0 lost \(SYN_DROPPED\), into $work/paced.evemu$" \
    "$work/record.out" || fail "--record ended with: $(cat "$work/record.out")"

"$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --report 0 --seconds 7 --json >"$work/live.json" 2>"$work/live.err"
status=$?
[ "$status" -eq 0 ] || fail "--report ended with $status: $(cat "$work/live.err")"
"$quivermark" --replay "$work/paced.evemu" --report 0 --seconds 6 --json >"$work/replay.json" 2>"$work/replay.err"
status=$?
[ "$status" -eq 0 ] || fail "--replay --report ended with $status: $(cat "$work/replay.err")"
"$quivermark" --replay "$work/paced.evemu" --report 0 --json >"$work/whole.json" 2>"$work/whole.err"
status=$?
[ "$status" -eq 0 ] || fail "--replay --report of all of it ended with $status: $(cat "$work/whole.err")"

python3 - "$work/stream.events" "$work/paced.evemu" "$work/live.json" "$work/replay.json" "$work/whole.json" <<'PY' ||
import json, sys
stream, recording, live, replay, whole = sys.argv[1:]
problems = []

def events(path, times):
    out = []
    for line in open(path):
        if not line.startswith("E: "):
            continue
        fields = line.split("#")[0].split()
        seconds, micros = fields[1].split(".")
        out.append((times(seconds, micros), int(fields[2], 16), int(fields[3], 16), int(fields[4])))
    return out

# The stream's microseconds are written without leading zeros; the
# recording's in six digits, as evemu does.
sent = events(stream, lambda s, us: int(s) * 1000000 + int(us))[2:]
sent = [(t - sent[0][0], type, code, value) for t, type, code, value in sent]
got = events(recording, lambda s, us: int(s) * 1000000 + int(us.ljust(6, "0")))
if len(got) != len(sent):
    problems.append(f"{len(got)} events recorded, {len(sent)} sent")
# The emulated node stamps each report with the time it was due on the
# real-time clock, moved to the reader's clock when it is sent: a
# microsecond or two either way.
Slack = 5
for i, (a, b) in enumerate(zip(sent, got)):
    if a[1:] != b[1:] or abs(a[0] - b[0]) > Slack:
        problems.append(f"event {i}: sent {a}, recorded {b}")
        break
text = open(recording).read()
for line in ("# EVEMU 1.3\n", "N: Logitech Logitech Extreme 3D\n", "I: 0003 046d c215 0110\n", "A: 00 0 1023 0 0 0\n",
             "A: 06 0 255 0 0 0\n"):
    if line not in text:
        problems.append(f"no line {line!r} in the recording")
if not text.endswith("\n"):
    problems.append("the recording's last line is not whole")

live, replay, whole = (json.load(open(p)) for p in (live, replay, whole))
for name, r in (("live", live), ("replay", replay)):
    if not (6.9 if name == "live" else 6) <= r["seconds"] <= 30:
        problems.append(f"{name} seconds: {r['seconds']}")
if whole["seconds"] != 4.499:
    problems.append(f"all of the recording: {whole['seconds']} s, want 4.499")
if replay["device"]["driver"] != "recording" or replay["device"]["node"] != recording:
    problems.append(f"the replay's device: {replay['device']}")
# The figures: the same, but for how long each read and what names the node.
# Times in microseconds from two runs of the stream differ by that slack.
def figures(r):
    r = json.loads(json.dumps(r))
    del r["seconds"]
    for field in ("node", "phys", "driver"):
        del r["device"][field]
    return r
def same(a, b, key=""):
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k], k) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y, key) for x, y in zip(a, b))
    if key.endswith("_us") and isinstance(a, int) and isinstance(b, int):
        return abs(a - b) <= Slack
    return a == b
a, b = figures(live), figures(replay)
for key in a:
    if not same(a[key], b.get(key), key):
        problems.append(f"{key}: live {a[key]}, replay {b.get(key)}")
if a.keys() != b.keys():
    problems.append(f"fields: live {sorted(a)}, replay {sorted(b)}")
rep = replay["reports"]
want = {"count": 2000, "lost": 0, "pauses": 1, "longest_pause_us": 2501000, "clock_steps": 0,
        "interval_p50_us": 1000, "per_second": 0}
for key, value in want.items():
    if not (rep[key] == value or (key.endswith("_us") and abs(rep[key] - value) <= Slack)):
        problems.append(f"replay reports {key}: {rep[key]}, want {value}")
# All of it: up to the last report, whose second is a second of reports.
for key, value in {"count": 2000, "pauses": 1, "clock_steps": 0, "per_second": 1000}.items():
    if whole["reports"][key] != value:
        problems.append(f"all of it, reports {key}: {whole['reports'][key]}, want {value}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
    fail "the recording and its figures"

# As a device sends it, not waiting for the reader: nothing lost. The
# kernel's queue holds 64 of these reports, 64 ms; while they stream the
# node is read at least every 20 ms, and no reader waits for another.
"$emulate" --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 0 "$work/fast.evemu" --force --seconds 7 >"$work/fast.out" 2>"$work/fast.err"
status=$?
[ "$status" -eq 0 ] || fail "--record of the unpaced stream ended with $status: $(cat "$work/fast.err")"
dropped=$(grep -c '^E: [0-9.]* 0000 0003 ' "$work/fast.evemu")
reports=$(grep -c '^E: [0-9.]* 0000 0000 ' "$work/fast.evemu")
[ "$dropped" -eq 0 ] && [ "$reports" -eq 2000 ] ||
    fail "the unpaced recording: $dropped SYN_DROPPED, $reports reports of 2000 (load: $(cut -d' ' -f1-3 /proc/loadavg))"

# replays FILE: the file ends with a whole line and reads back.
replays() {
    [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || fail "$1 does not end with a whole line"
    "$quivermark" --replay "$1" --report 0 --json >"$work/check.json" 2>"$work/check.err" ||
        fail "$1 does not replay: $(cat "$work/check.err")"
    local count
    count=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["reports"]["count"])' "$work/check.json")
    [ "$count" -eq "$(grep -c '^E: [0-9.]* 0000 0000 ' "$1")" ] || fail "$1 replays $count reports"
}

# Signals end it cleanly, once events are being written.
for signal in TERM INT; do
    file="$work/signal-$signal.evemu"
    "$emulate" --flight-stick 120 "$stick" -- "$quivermark" --record 0 "$file" >"$work/signal.out" 2>"$work/signal.err" &
    bg_pid=$!
    for _ in $(seq 600); do
        lines=$(grep -c '^E:' "$file" 2>/dev/null)
        [ "${lines:-0}" -ge 100 ] && break
        kill -0 "$bg_pid" 2>/dev/null || fail "--record ended before SIG$signal: $(cat "$work/signal.err")"
        sleep 0.1
    done
    # The emulation passes the signal on to the program.
    kill "-$signal" "$bg_pid"
    wait "$bg_pid"
    status=$?
    bg_pid=""
    [ "$status" -eq 0 ] || fail "SIG$signal: status $status: $(cat "$work/signal.err")"
    grep -q "^Recorded " "$work/signal.out" || fail "SIG$signal: no last word: $(cat "$work/signal.out")"
    replays "$file"
done

# Unplugged while recorded: status 1, and what it sent until then.
"$emulate" --paced --events "$work/stream.events" --unplug-at 1500 "$stick" -- \
    "$quivermark" --record 0 "$work/unplugged.evemu" >"$work/unplugged.out" 2>"$work/unplugged.err"
status=$?
[ "$status" -eq 1 ] || fail "unplugged: status $status, want 1: $(cat "$work/unplugged.err")"
grep -qxF "quivermark: the joystick at ID 0 left while it was recorded; $work/unplugged.evemu holds what it sent until then." \
    "$work/unplugged.err" || fail "unplugged, it said: $(cat "$work/unplugged.err")"
replays "$work/unplugged.evemu"
[ "$(grep -c '^E: [0-9.]* 0000 0000 ' "$work/unplugged.evemu")" -eq 500 ] ||
    fail "unplugged at 1.5 s: not the 500 reports before"

# A full disk: a 64 KiB file system, mounted for the recording alone,
# fills while the stream is recorded. Where no mount namespace can be
# made, a file size limit of 64 KiB fails the writes the same way. The
# file ends on a whole line and replays, and the last word counts what
# the file holds.
mkdir "$work/small"
fill() {
    local ns=(unshare --mount)
    [ "$(id -u)" -eq 0 ] || ns=(unshare --user --map-root-user --mount)
    if "${ns[@]}" true 2>/dev/null; then
        full_reason="No space left on device"
        "${ns[@]}" bash -c 'mount -t tmpfs -o size=64k tmpfs "$1" || exit 99
            "${@:3}"; status=$?; cp "$1/full.evemu" "$2"; exit $status' fill "$work/small" "$work/full.evemu" "$@"
    else
        full_reason="File too large"
        (ulimit -f 64 && "$@"; status=$?; cp "$work/small/full.evemu" "$work/full.evemu"; exit $status)
    fi
}
fill "$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 0 "$work/small/full.evemu" >"$work/full.out" 2>"$work/full.err"
status=$?
[ "$status" -ne 99 ] || fail "could not mount a small file system"
[ "$status" -eq 2 ] || fail "a full disk: status $status, want 2: $(cat "$work/full.err")"
grep -qxF "quivermark: cannot write $work/small/full.evemu: $full_reason" "$work/full.err" ||
    fail "a full disk, it said: $(cat "$work/full.err")"
replays "$work/full.evemu"
events=$(grep -c '^E: ' "$work/full.evemu")
reports=$(grep -c '^E: [-0-9.]* 0000 0000 ' "$work/full.evemu")
[ "$reports" -gt 100 ] && [ "$reports" -lt 2000 ] || fail "a full disk: $reports reports in the file"
grep -qE "^Recorded [0-9.]+ s: $reports reports, $events events, 0 lost \(SYN_DROPPED\), into $work/small/full.evemu$" \
    "$work/full.out" || fail "a full disk, $reports reports and $events events in the file, it said: $(cat "$work/full.out")"

# A force-feedback wheel: the recording declares the effects the node
# does, its B: 15 lines those that evemu-describe reads off the same node.
wheel="$devices/ffwheel.device"
command -v evemu-describe >/dev/null || fail "evemu-describe (evemu-tools) is not installed"
"$emulate" "$wheel" -- sh -c 'evemu-describe /dev/input/event*' >"$work/wheel.desc" 2>"$work/wheel.err" ||
    fail "evemu-describe of the wheel: $(cat "$work/wheel.err")"
"$emulate" "$wheel" -- "$quivermark" --record 0 "$work/wheel.evemu" --seconds 0.2 >"$work/out" 2>"$work/err" ||
    fail "--record of the wheel: $(cat "$work/err")"
grep '^B: 15 ' "$work/wheel.desc" >"$work/wheel.described"
grep '^B: 15 ' "$work/wheel.evemu" >"$work/wheel.recorded"
grep -qv '^B: 15\( 00\)*$' "$work/wheel.described" || fail "evemu-describe saw no force feedback on the wheel"
cmp -s "$work/wheel.described" "$work/wheel.recorded" ||
    fail "the wheel's B: 15 lines: evemu-describe $(cat "$work/wheel.described"), the recording $(cat "$work/wheel.recorded")"
replays "$work/wheel.evemu"

# Mistakes. A file that exists stays as it was, with or without a device.
echo "precious" >"$work/exists.evemu"
"$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 0 "$work/exists.evemu" --seconds 1 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "an existing file: status $status, want 2"
grep -qxF "quivermark: $work/exists.evemu exists already: give --force to write over it, or choose another file" \
    "$work/err" || fail "an existing file, it said: $(cat "$work/err")"
"$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 3 "$work/exists.evemu" --force --seconds 1 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "--force at an empty ID: status $status, want 1"
[ "$(cat "$work/exists.evemu")" = "precious" ] || fail "the existing file was changed"
"$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 0 "$work/exists.evemu" --force --seconds 1 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "--force: status $status: $(cat "$work/err")"
head -n 1 "$work/exists.evemu" | grep -qx "# EVEMU 1.3" || fail "--force did not write over the file"

mkdir "$work/readonly"
chmod 555 "$work/readonly"
"${as_user[@]}" "$quivermark" --record 0 "$work/readonly/stick.evemu" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "a folder that cannot be written: status $status, want 2"
grep -qxF "quivermark: cannot write $work/readonly/stick.evemu: Permission denied" "$work/err" ||
    fail "a folder that cannot be written, it said: $(cat "$work/err")"

# A file that takes nothing: the system's reason.
"$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 0 /dev/full --force --seconds 1 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "a full file: status $status, want 2"
grep -qxF "quivermark: cannot write /dev/full: No space left on device" "$work/err" ||
    fail "a full file, it said: $(cat "$work/err")"

"$emulate" --paced --events "$work/stream.events" "$stick" -- \
    "$quivermark" --record 3 "$work/nobody.evemu" --seconds 1 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "no joystick at ID 3: status $status, want 1"
grep -qxF "quivermark: ID 3 holds no readable joystick." "$work/err" || fail "no joystick, it said: $(cat "$work/err")"
[ -e "$work/nobody.evemu" ] && fail "a file was left behind for an ID without a joystick"

head -n 12 "$work/paced.evemu" >"$work/cut.evemu"
echo "E: 0.000000 0003 0005 0004" >>"$work/cut.evemu"
"$quivermark" --replay "$work/cut.evemu" --report 0 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "a recording that does not read: status $status, want 2"
grep -qE "^quivermark: $work/cut.evemu:13: " "$work/err" || fail "a recording that does not read: $(cat "$work/err")"
echo "PASS: a recording of every event, its figures as live, no losses at 1000 reports a second, signals, unplugging, a full disk, force feedback kept and mistakes"
