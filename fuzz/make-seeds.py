#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/corpus/, the same bytes
every time. The layouts are described at the top of each target's source."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
INT_MIN, INT_MAX = -(2**31), 2**31 - 1
U32_MAX = 2**32 - 1

# Event codes from linux/input-event-codes.h.
ABS_X, ABS_Y, ABS_Z, ABS_RZ, ABS_THROTTLE, ABS_RUDDER = 0x00, 0x01, 0x02, 0x05, 0x06, 0x07
ABS_HAT0X, ABS_HAT0Y, ABS_MT_POSITION_X = 0x10, 0x11, 0x35
BTN_MISC, BTN_TRIGGER, BTN_SOUTH, BTN_TOUCH = 0x100, 0x120, 0x130, 0x14A
BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT = 0x220, 0x221, 0x222, 0x223
KEY_A = 30
INPUT_PROP_POINTER, INPUT_PROP_DIRECT = 0x00, 0x01
KEY, ABS = 0, 1


def device(name, axes, keys, properties, events):
    """axes: (code, value, min, max, fuzz, flat, resolution); events: (KEY or ABS, code, value)."""
    name = name.encode()
    out = struct.pack("<B", len(name)) + name
    out += struct.pack("<B", len(axes))
    for code, *info in axes:
        out += struct.pack("<B6i", code, *info)
    out += struct.pack("<B", len(keys)) + b"".join(struct.pack("<H", k) for k in keys)
    out += struct.pack("<B", len(properties)) + bytes(properties)
    for kind, code, value in events:
        out += struct.pack("<BHi", kind, code, value)
    return out


def tick(caps_fails=False, pos_fails=False, new_id=False, name="Test Stick",
         ranges=(0, 65535) * 4, buttons=12, axes=4, readings=(32767,) * 4, pressed=0, pov=65535):
    control = int(caps_fails) | int(pos_fails) << 1 | int(new_id) << 2
    raw = name.encode()[:32].ljust(32, b"\0")
    return struct.pack("<B", control) + raw + struct.pack("<10I", *ranges, buttons, axes) \
        + struct.pack("<6I", *readings, pressed, pov)


def devicemapping_seeds():
    stick_axes = [(ABS_X, 512, 0, 1023, 3, 15, 0), (ABS_Y, 512, 0, 1023, 3, 15, 0),
                  (ABS_THROTTLE, 0, 0, 255, 0, 0, 0), (ABS_RUDDER, 128, 0, 255, 0, 0, 0),
                  (ABS_HAT0X, 0, -1, 1, 0, 0, 0), (ABS_HAT0Y, 0, -1, 1, 0, 0, 0)]
    yield "flightstick", device(
        "Quivermark Flight Stick", stick_axes, list(range(BTN_TRIGGER, BTN_TRIGGER + 12)), [],
        [(ABS, ABS_X, 0), (ABS, ABS_X, 1023), (ABS, ABS_X, 2000), (ABS, ABS_Y, -5),
         (ABS, ABS_HAT0X, 1), (ABS, ABS_HAT0Y, -1), (ABS, ABS_HAT0X, -1), (ABS, ABS_HAT0Y, 0),
         (KEY, BTN_TRIGGER, 1), (KEY, BTN_TRIGGER + 11, 1), (KEY, BTN_TRIGGER, 0),
         (KEY, BTN_TRIGGER + 3, 2), (ABS, ABS_THROTTLE, 255), (ABS, ABS_RUDDER, 0)])

    pad_axes = [(code, 0, -32768, 32767, 16, 128, 0) for code in (ABS_X, ABS_Y, ABS_Z, ABS_RZ)]
    yield "gamepad-long-name", device(
        "Gamepad with a name longer than thirty-two \u00e9\u00e8 bytes", pad_axes,
        list(range(BTN_SOUTH, BTN_SOUTH + 15)) + [BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT], [],
        [(KEY, BTN_DPAD_UP, 1), (KEY, BTN_DPAD_RIGHT, 1), (KEY, BTN_DPAD_DOWN, 1),
         (KEY, BTN_DPAD_UP, 0), (KEY, BTN_DPAD_LEFT, 1), (ABS, ABS_Z, 32767), (ABS, ABS_RZ, -32768),
         (KEY, BTN_SOUTH, 1), (KEY, BTN_SOUTH + 14, 1)])

    yield "extreme-ranges", device(
        "Extremes",
        [(ABS_X, 0, INT_MIN, INT_MAX, 0, 0, 0), (ABS_Y, 0, 100, -100, 0, 0, 0),
         (ABS_Z, 7, 7, 7, 0, 0, 0), (ABS_THROTTLE, INT_MAX, INT_MAX - 1, INT_MAX, INT_MAX, INT_MAX, 0),
         (ABS_RZ, 0, INT_MAX, INT_MIN, INT_MIN, INT_MIN, INT_MIN), (ABS_RUDDER, INT_MIN, INT_MIN, INT_MIN + 1, 0, 0, 0),
         (ABS_HAT0X, 5, 0, 0, 0, 0, 0), (ABS_HAT0Y, 0, -1, 1, 0, 0, 0)],
        list(range(BTN_MISC, BTN_MISC + 40)), [],
        [(ABS, ABS_X, INT_MIN), (ABS, ABS_X, INT_MAX), (ABS, ABS_X, -1), (ABS, ABS_THROTTLE, INT_MIN),
         (ABS, ABS_RUDDER, INT_MAX), (ABS, ABS_Y, 0), (ABS, ABS_Z, INT_MAX), (KEY, BTN_MISC + 33, 1),
         (KEY, BTN_MISC, -7), (ABS, ABS_HAT0Y, INT_MIN)])

    yield "dpad-and-misc-buttons", device(
        "Pad", [(ABS_X, 0, 0, 255, 0, 0, 0), (ABS_Y, 0, 0, 255, 0, 0, 0)],
        [BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT, BTN_MISC + 5, BTN_TRIGGER, KEY_A], [],
        [(KEY, BTN_DPAD_LEFT, 1), (KEY, BTN_DPAD_RIGHT, 1), (KEY, BTN_DPAD_DOWN, 1), (KEY, BTN_MISC + 5, 1),
         (KEY, KEY_A, 1), (KEY, 0x8000 | 3, 1)])

    yield "touchscreen", device(
        "Touch", [(ABS_X, 0, 0, 4095, 0, 0, 12), (ABS_Y, 0, 0, 4095, 0, 0, 12),
                  (ABS_MT_POSITION_X, 0, 0, 4095, 0, 0, 0)],
        [BTN_TOUCH, KEY_A], [INPUT_PROP_DIRECT, INPUT_PROP_POINTER],
        [(ABS, ABS_MT_POSITION_X, 100), (KEY, BTN_TOUCH, 1), (ABS, 0x8000 | 2, 5000)])


def samplingtick_seeds():
    yield "moving-stick", b"".join(
        tick(readings=(x, 65535 - x, x // 2, 40000), pressed=x & 0xfff, pov=(x * 9) % 36000)
        for x in range(0, 65536, 6000))

    yield "queries-fail", tick(caps_fails=True) + tick(pos_fails=True) + tick() \
        + tick(new_id=True, buttons=20, pressed=U32_MAX)

    yield "overflow-then-recover", tick(ranges=(10, 5) + (0, 65535) * 3) + tick(readings=(0, 1, 2, 3))

    # X with an empty range: memory unset, then memory 0.
    yield "empty-x-range", tick(ranges=(7, 7) + (0, 65535) * 3) + tick(readings=(0, 0, 0, 0)) \
        + tick(ranges=(7, 7) + (0, 65535) * 3)

    yield "huge-readings", tick(ranges=(0, U32_MAX) * 4, readings=(U32_MAX, 2**31, 2**31 - 1, 0)) \
        + tick(ranges=(0, 1) * 4, readings=(2**31 - 1, 1, 0, 1)) \
        + tick(ranges=(U32_MAX - 1, U32_MAX) * 4, readings=(1, 0, 1, 0))

    yield "axes-buttons-pov", tick(axes=0, buttons=0, pov=0) + tick(axes=3, buttons=16, pov=35999) \
        + tick(axes=U32_MAX, buttons=17, pov=36000) + tick(axes=5, buttons=U32_MAX, pov=U32_MAX) \
        + tick(name="A name filling all 32 bytes!!!!!", pov=4500)

    # Names that read as HTML to anything that guesses the text format.
    yield "markup-names", tick(name="<b>Pad</b>") + tick(name="&lt;Pad&gt;") + tick(name="\u00e9<i>\u00e9</i>")


EV_SYN, EV_ABS_KIND, EV_KEY_KIND, ACTION, MADE_UP = 0, 1, 2, 3, 4
SYN_REPORT, SYN_DROPPED = 0, 3


def stats_stream(axes, buttons, steps):
    """axes: (code, value); buttons: (code, down); steps: (what, code, value, microseconds forward or back)."""
    out = struct.pack("<B", len(axes)) + b"".join(struct.pack("<Hi", c, v) for c, v in axes)
    out += struct.pack("<B", len(buttons)) + b"".join(struct.pack("<HB", c, d) for c, d in buttons)
    for what, code, value, us in steps:
        dt = min(abs(us) // 16, 0x7fff) | (0x8000 if us < 0 else 0)
        out += struct.pack("<BHiH", what, code, value, dt)
    return out


def devicestats_seeds():
    stick = [(ABS_X, 512), (ABS_Y, 512), (ABS_HAT0X, 0)]
    keys = [(BTN_TRIGGER, 0), (BTN_TRIGGER + 1, 0)]
    sweep = []
    for k in range(1500):
        sweep += [(EV_ABS_KIND, ABS_X, 512 + (k * 7) % 400 - 200, 0), (EV_SYN, SYN_REPORT, 0, 1000)]
        if k in (100, 400):
            sweep.append((EV_KEY_KIND, BTN_TRIGGER, int(k == 100), 0))
        if k % 300 == 0:
            sweep.append((ACTION, 0, 2 * k, 0))
    yield "sweep-and-press", stats_stream(stick, keys, sweep)

    # A drop in the middle of a report, libevdev's made-up resync, then the
    # clock set back by a second.
    yield "drop-resync-clock-back", stats_stream(stick, keys, [
        (EV_ABS_KIND, ABS_X, 100, 0), (EV_SYN, SYN_REPORT, 0, 1000),
        (EV_ABS_KIND, ABS_X, 200, 0), (EV_SYN, SYN_DROPPED, 0, 1000),
        (EV_ABS_KIND | MADE_UP, ABS_X, 900, 0), (EV_KEY_KIND | MADE_UP, BTN_TRIGGER, 1, 0),
        (EV_SYN | MADE_UP, SYN_REPORT, 0, 0), (ACTION, 0, 0, 0),
        (EV_ABS_KIND, ABS_X, 300, -1000000), (EV_KEY_KIND, BTN_TRIGGER, 0, 0), (EV_SYN, SYN_REPORT, 0, 0),
        (ACTION, 0, 0, 0), (ACTION, 0, 1, 0), (ACTION, 0, 0, 500000)])

    # Extreme values, unknown and repeated codes, key repeats, no axes at all.
    yield "extremes", stats_stream([(ABS_X, INT_MIN), (ABS_X, 0), (0xffff, 5)], [(0x2ff, 1), (KEY_A, 0)], [
        (EV_ABS_KIND, ABS_X, INT_MAX, 0), (EV_ABS_KIND, ABS_X, INT_MIN, 0), (EV_SYN, SYN_REPORT, 0, 16),
        (EV_ABS_KIND, ABS_X, INT_MAX, 0), (EV_SYN, SYN_REPORT, 0, 16), (EV_KEY_KIND, KEY_A, 2, 0),
        (EV_KEY_KIND, 0x2ff, 0, 0), (EV_ABS_KIND, 0xffff, 1, 0), (EV_SYN, SYN_REPORT, 0, 0), (ACTION, 0, 0, 0)])
    yield "nothing-described", stats_stream([], [], [(EV_ABS_KIND, ABS_X, 1, 0), (EV_SYN, SYN_REPORT, 0, 10),
                                                     (ACTION, 0, 0, 0)])


def checks_stream(axes, buttons, steps):
    """axes: (code, minimum, maximum, fuzz, flat, value); buttons: (code, down);
    steps: (what, code, value, microseconds forward or back)."""
    out = struct.pack("<B", len(axes)) + b"".join(struct.pack("<H5i", *a) for a in axes)
    out += struct.pack("<B", len(buttons)) + b"".join(struct.pack("<HB", c, d) for c, d in buttons)
    longest = 0x7FFF * 4
    for what, code, value, us in steps:
        # A longer wait goes first in steps of an event no device has.
        while abs(us) > longest:
            out += struct.pack("<BHiH", EV_ABS_KIND, 0xFFFF, 0, 0x7FFF | (0x8000 if us < 0 else 0))
            us += longest if us < 0 else -longest
        dt = abs(us) // 4 | (0x8000 if us < 0 else 0)
        out += struct.pack("<BHiH", what, code, value, dt)
    return out


def checks_seeds():
    import math
    ABS_RX, ABS_RY = 0x03, 0x04
    LOOK, RESET = (ACTION, 0, 0, 0), (ACTION, 0, 1, 0)

    def report(events, us):
        """events: (kind, code, value); the report us after the one before."""
        steps = [(kind, code, value, 0) for kind, code, value in events]
        return steps + [(EV_SYN, SYN_REPORT, 0, us)]

    # A pad circling its left stick twice at 1000 reports a second, let go
    # off centre, the hat pressed up, a button chattering, then circling
    # again long enough for the polling figures, with looks and a reset.
    pad = [(ABS_X, -32768, 32767, 16, 128, 0), (ABS_Y, -32768, 32767, 16, 128, 0),
           (ABS_Z, 0, 255, 0, 0, 0), (ABS_RX, -32768, 32767, 16, 128, 0),
           (ABS_RY, -32768, 32767, 16, 128, 0), (ABS_RZ, 0, 255, 0, 0, 0),
           (ABS_HAT0X, -1, 1, 0, 0, 0), (ABS_HAT0Y, -1, 1, 0, 0, 0)]
    keys = [(BTN_SOUTH, 0), (BTN_SOUTH + 1, 0)]

    def circle(count, radius=0.95):
        steps = []
        for k in range(count):
            a = 2 * math.pi * 2 * k / count
            steps += report([(EV_ABS_KIND, ABS_X, round(radius * 32767 * math.cos(a))),
                             (EV_ABS_KIND, ABS_Y, round(-radius * 32767 * math.sin(a)))], 1000)
        return steps

    steps = circle(360, 1.0) + [LOOK]
    steps += report([(EV_ABS_KIND, ABS_X, 2600), (EV_ABS_KIND, ABS_Y, 0)], 1000)
    steps += report([(EV_ABS_KIND, ABS_HAT0Y, -1), (EV_KEY_KIND, BTN_SOUTH, 1)], 800000)
    steps += report([(EV_KEY_KIND, BTN_SOUTH, 0)], 3000) + report([(EV_KEY_KIND, BTN_SOUTH, 1)], 3000)
    steps += report([(EV_ABS_KIND, ABS_HAT0Y, 0), (EV_KEY_KIND, BTN_SOUTH, 0)], 200000)
    steps += [(ACTION, 0, 400000, 0)] + circle(2100) + [LOOK, RESET, LOOK]
    yield "pad-circling", checks_stream(pad, keys, steps)

    # A wheel whose pedals rest at their maximum, pushed part way and to the
    # end, a drop in between and libevdev's resync.
    wheel = [(ABS_X, 0, 65535, 0, 0, 32768), (ABS_Y, 0, 255, 0, 0, 255), (ABS_Z, 0, 255, 0, 0, 255),
             (ABS_RZ, 0, 255, 0, 0, 255)]
    steps = []
    for k in range(256):
        steps += report([(EV_ABS_KIND, ABS_Z, 255 - k), (EV_ABS_KIND, ABS_X, 32768 + 100 * k)], 4000)
    steps += [(EV_SYN, SYN_DROPPED, 0, 1000), (EV_ABS_KIND | MADE_UP, ABS_Y, 8, 0),
              (EV_SYN | MADE_UP, SYN_REPORT, 0, 0), LOOK]
    steps += report([(EV_ABS_KIND, ABS_Y, 255)], 600000) + [(ACTION, 0, 2000000, 0)]
    yield "wheel-pedals", checks_stream(wheel, [(BTN_TRIGGER, 0)], steps)

    # Button pressures on the hat axes, and the right stick on Z/RZ.
    pressures = [(ABS_X, 0, 255, 0, 0, 128), (ABS_Y, 0, 255, 0, 0, 128), (ABS_Z, 0, 255, 0, 0, 128),
                 (ABS_RZ, 0, 255, 0, 0, 128), (ABS_HAT0X, 0, 255, 0, 0, 0), (ABS_HAT0Y, 0, 255, 0, 0, 0)]
    steps = []
    for k in range(300):
        a = 2 * math.pi * k / 150
        steps += report([(EV_ABS_KIND, ABS_Z, 128 + round(127 * math.cos(a))),
                         (EV_ABS_KIND, ABS_RZ, 128 - round(127 * math.sin(a))),
                         (EV_ABS_KIND, ABS_HAT0X, k % 256)], 8000)
    yield "pressure-pad", checks_stream(pressures, [], steps + [LOOK])

    # Triggers on RX/RY held at the start, let go, then the device resting
    # two seconds: the right stick moves to Z/RZ.
    triggers = [(ABS_X, 0, 255, 0, 0, 128), (ABS_Y, 0, 255, 0, 0, 128), (ABS_Z, 0, 255, 0, 0, 128),
                (ABS_RX, 0, 255, 0, 0, 120), (ABS_RY, 0, 255, 0, 0, 140), (ABS_RZ, 0, 255, 0, 0, 128)]
    steps = report([(EV_ABS_KIND, ABS_RX, 0), (EV_ABS_KIND, ABS_RY, 0)], 0) + [LOOK]
    steps += report([(EV_ABS_KIND, ABS_Z, 140)], 2100000) + [LOOK]
    yield "triggers-let-go", checks_stream(triggers, [], steps)

    # Ranges empty, reversed and the whole of int, a code given twice and
    # ones out of range, values far outside, the clock set back and ahead.
    extremes = [(ABS_X, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN), (ABS_Y, 5, 5, 0, 0, 5),
                (ABS_RX, 100, -100, 0, 0, 0), (ABS_RY, 0, 1, -5, -5, 1), (ABS_X, 0, 10, 0, 0, 0),
                (0xffff, 0, 10, 0, 0, 0), (ABS_HAT0X, -1, 1, 0, 0, INT_MAX), (ABS_HAT0Y, -1, 1, 0, 0, 0)]
    steps = report([(EV_ABS_KIND, ABS_X, INT_MAX), (EV_ABS_KIND, ABS_RY, INT_MIN),
                    (EV_ABS_KIND, ABS_HAT0X, INT_MIN), (EV_KEY_KIND, 0x2ff, 2)], 16)
    steps += report([(EV_ABS_KIND, ABS_X, INT_MIN), (EV_ABS_KIND, 0xffff, 3)], -1000000) + [LOOK]
    steps += report([(EV_ABS_KIND | 8, ABS_X, 0)], 100000) + [LOOK, RESET, (ACTION, 0, 0xffffe, 0)]
    yield "extremes", checks_stream(extremes, [(0x2ff, 1), (0xffff, 0), (0x2ff, 0)], steps)


def evemu_file(name, id_line, types, masks, axes, events, header="# EVEMU 1.3\n", extra=""):
    """masks: {type: {code, ...}}; axes: (code, value, min, max, fuzz, flat, resolution); events:
    (time text, type, code, value text)."""
    out = header + "# Kernel: 6.1.0-18-amd64\n# Supported events:\n"
    out += "#   Event type 3 (EV_ABS)\n"
    for code, value, *_ in axes:
        out += "#     Event code %d (axis)\n#       Value %8d\n" % (code, value)
    out += "N: %s\nI: %s\nP: 00 00 00 00 00 00 00 00\n" % (name, id_line)
    type_bits = sum(1 << t for t in types)
    out += "B: 00 %s 00 00 00 00\n" % " ".join("%02x" % (type_bits >> (8 * i) & 0xff) for i in range(4))
    for t, codes in sorted(masks.items()):
        last = max(codes)
        data = bytearray(max(8, (last // 64 + 1) * 8))
        for c in codes:
            data[c // 8] |= 1 << (c % 8)
        for line in range(0, len(data), 8):
            out += "B: %02x %s\n" % (t, " ".join("%02x" % b for b in data[line:line + 8]))
    for code, _, *info in axes:
        out += "A: %02x %d %d %d %d %d\n" % (code, *info)
    out += extra
    for time, t, c, v in events:
        out += "E: %s %04x %04x %s\t# comment\n" % (time, t, c, v)
    return out.encode()


def evemu_seeds():
    stick_axes = [(ABS_X, 512, 0, 1023, 3, 63, 0), (ABS_Y, 498, 0, 1023, 3, 63, 0),
                  (ABS_RZ, 128, 0, 255, 0, 15, 0), (ABS_THROTTLE, 7, 0, 255, 0, 15, 0),
                  (ABS_HAT0X, 0, -1, 1, 0, 0, 0), (ABS_HAT0Y, 0, -1, 1, 0, 0, 0)]
    stick_masks = {1: set(range(BTN_TRIGGER, BTN_TRIGGER + 12)), 3: {a[0] for a in stick_axes}, 4: {4}}
    stick_events = [("0.000001", 4, 4, "589825"), ("0.000001", 1, BTN_TRIGGER, "0001"), ("0.000001", 0, 0, "0000"),
                    ("0.008012", 3, ABS_X, "0530"), ("0.008012", 3, ABS_HAT0X, "-001"), ("0.008012", 0, 0, "0000"),
                    ("0.040000", 1, BTN_TRIGGER, "0000"), ("0.040000", 0, 0, "0000"),
                    ("1.004000", 3, ABS_THROTTLE, "0255"), ("1.004000", 1, BTN_TRIGGER + 1, "0000"),
                    ("1.004000", 0, 0, "0000")]
    stick = evemu_file("Logitech Logitech Extreme 3D", "0003 046d c215 0110", [0, 1, 3, 4], stick_masks,
                       stick_axes, stick_events)
    yield "recorded-stick", stick
    yield "described-at-rest", evemu_file("Logitech Logitech Extreme 3D", "0003 046d c215 0110", [0, 1, 3, 4],
                                          stick_masks, stick_axes, [])
    yield "clock-set-back", evemu_file("Back #2 ", "0005 054c 0268 8111", [0, 3], {3: {ABS_X}},
                                       [(ABS_X, 5, -32768, 32767, 16, 128, 12)],
                                       [("2.000000", 3, 0, "-32768"), ("2.000000", 0, 0, "0"),
                                        ("1.500000", 3, 0, "32767"), ("1.500000", 0, 0, "0"),
                                        ("4294967295.999999", 3, 0, "1"), ("4294967295.999999", 0, 0, "0")])
    yield "umockdev-micros-crlf", evemu_file("Pad", "3 45e 28e 114", [0, 1, 3, 0x14, 0x15],
                                             {1: {BTN_SOUTH, BTN_DPAD_UP}, 3: {ABS_Z}, 0x14: {0, 1},
                                              0x15: {0x50, 0x7f}},
                                             [(ABS_Z, 0, 0, 255, 0, 0, 0)],
                                             [("0.40000", 3, ABS_Z, "255"), ("0.40000", 0, 0, "0"),
                                              ("1.4000", 1, BTN_DPAD_UP, "2"), ("1.4000", 0x15, 0x50, "1"),
                                              ("1.4000", 0, 3, "0"), ("1.4000", 0, 0, "0")],
                                             header="", extra="L: 00 1\nS: 00 0\n").replace(b"\n", b"\r\n")
    yield "cut-mid-line", stick[:-20]
    yield "undeclared-event", stick.replace(b"E: 0.040000 0001 0120", b"E: 0.040000 0002 0000")
    yield "code-past-its-type", stick.replace(b"B: 03 63 00 03", b"B: 03 63 00 03 00 00 00 00 00 80")
    yield "long-name", stick.replace(b"N: Logitech", b"N: " + b"x" * 5000)
    # Fits a line, but not the header comment that repeats it when written.
    yield "name-near-line-limit", stick.replace(b"N: Logitech", b"N: " + b"x" * 4060)
    yield "binary", b"# EVEMU 1.3\nN: \x00\xff\x1b[31m\nI: 0 0 0 0\n"
    # As evemu-describe and evemu-record wrote them (tests/data/evemu):
    # B: 00 0b whatever the device, MSC_SCAN and force feedback declared by
    # their own B: lines. A recording is kept to its first reports.
    tools = os.path.join(HERE, os.pardir, "tests", "data", "evemu")
    for name in ("flightstick.desc", "rumblepad.desc", "ffwheel.desc"):
        with open(os.path.join(tools, name), "rb") as f:
            yield "evemu-describe-" + name.split(".")[0], f.read()
    with open(os.path.join(tools, "ffwheel.rec"), "rb") as f:
        wheel = f.read()
    wheel = wheel[:wheel.rindex(b"\n", 0, 12000) + 1]
    yield "evemu-record-ffwheel", wheel
    # A game's effects played and the gain set while recording: the
    # kernel's echo of each, code the effect's id.
    report = wheel.index(b"\n", wheel.index(b"# ------------ SYN_REPORT")) + 1
    yield "ff-echo", (wheel[:report] + b"E: 0.000005 0015 0000 0001\nE: 0.000005 0015 0060 49151\n"
                      b"E: 0.000009 0015 0000 0000\n" + wheel[report:])
    yield "evemu-describe-cut", wheel[:wheel.index(b"B: 00 0b") + 7]


def calibration_seeds():
    yield "range", b"ABS_X=120:65400"
    yield "fuzz-and-flat", b"ABS_RZ=3:235:0:4"
    yield "negative", b"ABS_Y=-512:511:2"
    yield "widest", b"ABS_THROTTLE=-2147483648:2147483647"
    yield "beyond-64-bits", b"ABS_X=0:99999999999999999999"
    yield "min-above-max", b"ABS_HAT0X=1:-1"
    yield "no-values", b"ABS_X"
    yield "name-breaks-lines", b"Pad\nevdev:*\n EVDEV_ABS_00=0:1:0:0:0\r\n"
    yield "binary", b"\x00\xff=\x1b[31m:\xe2\x80\xae"


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("fuzz_devicemapping", devicemapping_seeds())
    write("fuzz_samplingtick", samplingtick_seeds())
    write("fuzz_devicestats", devicestats_seeds())
    write("fuzz_checks", checks_seeds())
    write("fuzz_evemu", evemu_seeds())
    write("fuzz_calibration", calibration_seeds())
