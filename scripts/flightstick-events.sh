#!/usr/bin/env bash
# Writes an evemu events file (umockdev-run -e) for the emulated flight stick
# (tests/fixtures/flightstick.device) to standard output: the stick, the
# twist and the throttle move in slow waves and the hat turns round, 100
# reports a second (faster than the 25 polls a second, as a real stick
# reports, so the traces do not beat against the polling) for SECONDS
# seconds.
#   flightstick-events.sh SECONDS            buttons 1..12 pressed in turn
#   flightstick-events.sh SECONDS N [N...]   buttons N... held from 0.3 s on
set -euo pipefail
seconds="${1:?usage: flightstick-events.sh SECONDS [BUTTON...]}"
shift
held="$*"

awk -v seconds="$seconds" -v held="$held" '
function ev(t, type, code, value) {
    # umockdev takes the microseconds as a number: no leading zeros.
    ms = int(t * 1000 + 0.5)
    printf "E: %d.%d %04x %04x %d\n", int(ms / 1000), (ms % 1000) * 1000, type, code, value
}
BEGIN {
    pi = 3.141592653589793
    BTN_TRIGGER = 288; EV_SYN = 0; EV_KEY = 1; EV_ABS = 3
    ABS_X = 0; ABS_Y = 1; ABS_RZ = 5; ABS_THROTTLE = 6; ABS_HAT0X = 16; ABS_HAT0Y = 17
    hatx[0] = 0;  haty[0] = -1; hatx[1] = 1;  haty[1] = -1; hatx[2] = 1;  haty[2] = 0
    hatx[3] = 1;  haty[3] = 1;  hatx[4] = 0;  haty[4] = 1;  hatx[5] = -1; haty[5] = 1
    hatx[6] = -1; haty[6] = 0;  hatx[7] = -1; haty[7] = -1
    n = split(held, buttons, " ")
    if (n > 0) {
        for (i = 1; i <= n; i++)
            ev(0.3, EV_KEY, BTN_TRIGGER + buttons[i] - 1, 1)
        ev(0.3, EV_SYN, 0, 0)
    }
    last = -1
    for (k = 1; k * 0.01 <= seconds; k++) {
        t = k * 0.01
        ev(t, EV_ABS, ABS_X, int(511.5 + 511.5 * sin(2 * pi * t / 4)))
        ev(t, EV_ABS, ABS_Y, int(511.5 + 511.5 * sin(2 * pi * t / 3 + 1)))
        ev(t, EV_ABS, ABS_RZ, int(127.5 + 127.5 * sin(2 * pi * t / 5 + 2)))
        phase = (t % 6) / 3
        ev(t, EV_ABS, ABS_THROTTLE, int(255 * (phase < 1 ? phase : 2 - phase)))
        h = int(t) % 8
        ev(t, EV_ABS, ABS_HAT0X, hatx[h])
        ev(t, EV_ABS, ABS_HAT0Y, haty[h])
        if (n == 0) {
            b = int(t / 0.5) % 12
            if (b != last) {
                if (last >= 0)
                    ev(t, EV_KEY, BTN_TRIGGER + last, 0)
                ev(t, EV_KEY, BTN_TRIGGER + b, 1)
                last = b
            }
        }
        ev(t, EV_SYN, 0, 0)
    }
}'
