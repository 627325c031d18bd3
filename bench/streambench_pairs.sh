#!/usr/bin/env bash
# Two or more builds of the program side by side under streambench's driver
# (../shared/streambench), in one run and alternating, so that the machine's
# drift from minute to minute falls on all of them alike: each repetition
# runs every build once, at 1000 reports a second or idle, with the same
# settings as streambench's run.sh (its busy loops on every core, Xvfb,
# the direct-read shim, 3 s of warm-up).
#
#   bench/streambench_pairs.sh REPS SECONDS COND "ARGS" PROGRAM...
#
# COND is 1000 or idle; ARGS the program's arguments for every build
# ("" for the main window alone, "--checks" with the details and checks).
# Prints each run and, per build, the median program CPU seconds, X's,
# and the worst run's lost reports.
set -euo pipefail
bench="$(cd "$(dirname "$0")/../../shared/streambench" 2>/dev/null && pwd)" || bench=/work/shared/streambench
reps=${1:?REPS}; secs=${2:?SECONDS}; cond=${3:?COND}; args=${4?ARGS}; shift 4
progs=()
for p in "$@"; do progs+=("$(readlink -f "$p")"); done
work="$(mktemp -d)"
cp -r "$bench"/. "$work"/
cd "$work"
PY=/usr/bin/python3
$PY gen_events.py --rate 1000 --seconds "$secs" -o ev_1000hz.events >/dev/null
$PY make_ioctl.py >/dev/null
gcc -O2 -Wall -shared -fPIC -o directread.so src/directread.c -ldl
gcc -O2 -o spin src/spin.c
spin_pids=""
for c in $(seq 0 $(($(nproc) - 1))); do taskset -c "$c" ./spin & spin_pids="$spin_pids $!"; done
trap 'kill $spin_pids 2>/dev/null' EXIT
if [ "$cond" = idle ]; then s=(--idle); else s=(--events ev_1000hz.events); fi
read -r -a extra <<<"$args"
for rep in $(seq "$reps"); do
    for i in "${!progs[@]}"; do
        $PY bench_run.py --label "$i|r$rep" "${s[@]}" --seconds "$secs" --warmup 3 --xvfb \
            --direct-read --json results.jsonl --stdout /dev/null --stderr /dev/null -- "${progs[$i]}" "${extra[@]}" \
            >/dev/null || echo "run failed: ${progs[$i]} r$rep" >&2
    done
done
$PY - "$secs" "${progs[@]}" <<'PY'
import json, statistics, sys
secs = float(sys.argv[1]); progs = sys.argv[2:]
runs = [json.loads(l) for l in open("results.jsonl")]
for r in runs:
    print(f"{r['label']:8} {progs[int(r['label'].split('|')[0])]}: program {r['cpu_s']:.3f} s, X {r.get('xvfb_cpu_s') or 0:.3f} s, lost {r['frames_dropped_evdev']}")
for i, p in enumerate(progs):
    rs = [r for r in runs if r["label"].startswith(f"{i}|")]
    if not rs:
        continue
    med = lambda k: statistics.median((r.get(k) or 0) for r in rs)
    print(f"{p}: program {med('cpu_s'):.3f} s + X {med('xvfb_cpu_s'):.3f} s per {secs:.0f} s (median of {len(rs)}),"
          f" reports lost {max(r['frames_dropped_evdev'] for r in rs)} (worst run)")
PY
echo "runs: $work/results.jsonl"
