#!/usr/bin/env python3
"""Draws Quivermark's two pictures, a desktop joystick with a ball grip:

  resources/mainicon.png  32 x 32, 16-colour palette (4-bit indexed PNG)
  resources/lpic.png     150 x 193, 256-colour palette (8-bit indexed PNG)

Only the standard library is used and nothing random, so running it again
gives the same bytes. Shapes are sampled several times per pixel for smooth
edges, then mapped to the palette: the icon to a fixed palette of 16 colours
(one of them transparent), the About picture to 256 colours chosen by median
cut from the drawing itself.

Usage: scripts/draw-pictures.py [output directory, default resources/]
"""

import math
import os
import struct
import sys
import zlib

# --- shapes: each answers whether a point lies inside it ------------------


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        dx = max(left + radius - x, 0.0, x - (right - radius))
        dy = max(top + radius - y, 0.0, y - (bottom - radius))
        return dx * dx + dy * dy <= radius * radius
    return inside


def tapered(top, bottom, cx, half_top, half_bottom):
    """A vertical bar whose half width runs from half_top to half_bottom."""
    def inside(x, y):
        if not top <= y <= bottom:
            return False
        t = (y - top) / (bottom - top)
        return abs(x - cx) <= half_top + (half_bottom - half_top) * t
    return inside


# --- shading: colour of a point on a shape --------------------------------


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def flat(colour):
    return lambda x, y: colour


def vertical(top, bottom, c_top, c_bottom):
    return lambda x, y: mix(c_top, c_bottom, (y - top) / (bottom - top))


def cylinder(cx, half, base):
    """Lit from the upper left: bright a third of the way in, dark at the edges."""
    def shade(x, y):
        u = (x - cx) / half  # -1 .. 1 across the bar
        light = 0.45 + 0.75 * max(0.0, math.cos((u + 0.35) * math.pi / 2.3))
        return tuple(min(255.0, c * light) for c in base)
    return shade


def sphere(cx, cy, r, base, shine=(255.0, 255.0, 255.0)):
    lx, ly, lz = -0.45, -0.6, 0.66  # light direction, unit length
    def shade(x, y):
        nx, ny = (x - cx) / r, (y - cy) / r
        nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
        diffuse = max(0.0, nx * lx + ny * ly + nz * lz)
        colour = tuple(c * (0.3 + 0.8 * diffuse) for c in base)
        # Specular highlight: reflection of the light towards the viewer.
        rz = 2.0 * diffuse * nz - lz
        return mix(colour, shine, max(0.0, rz) ** 24)
    return shade


# --- rendering ------------------------------------------------------------


def render(width, height, layers, samples):
    """Returns rows of (r, g, b, coverage); later layers lie on top."""
    step = 1.0 / samples
    offsets = [(i + 0.5) * step for i in range(samples)]
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            r = g = b = cover = 0.0
            for oy in offsets:
                for ox in offsets:
                    x, y = px + ox, py + oy
                    for inside, shade in reversed(layers):
                        if inside(x, y):
                            c = shade(x, y)
                            r, g, b, cover = r + c[0], g + c[1], b + c[2], cover + 1
                            break
            if cover:
                row.append((r / cover, g / cover, b / cover, cover / samples ** 2))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


def nearest(palette, colour):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = (p[0] - colour[0]) ** 2 + (p[1] - colour[1]) ** 2 + (p[2] - colour[2]) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def median_cut(colours, count):
    """colours: {(r, g, b): pixel count}. Returns up to count averaged colours."""
    boxes = [list(colours.items())]
    while len(boxes) < count:
        # Split the box with the widest channel range, weighted by its pixels.
        def spread(box):
            ranges = [max(c[k] for c, _ in box) - min(c[k] for c, _ in box) for k in range(3)]
            return max(ranges) * sum(n for _, n in box), ranges
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: spread(b)[0])
        ranges = spread(box)[1]
        channel = ranges.index(max(ranges))
        box.sort(key=lambda item: (item[0][channel], item[0]))
        half, seen, cut = sum(n for _, n in box) / 2.0, 0, 1
        for i, (_, n) in enumerate(box):
            seen += n
            if seen >= half:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        boxes.remove(box)
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(round(sum(c[k] * n for c, n in box) / total) for k in range(3)))
    return sorted(palette)


# --- PNG writing ----------------------------------------------------------


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_indexed_png(path, width, height, indices, palette, bit_depth, alpha=None):
    """Indexed PNG whose PLTE holds exactly 2 ** bit_depth entries."""
    assert len(palette) == 2 ** bit_depth
    per_byte = 8 // bit_depth
    raw = bytearray()
    for row in indices:
        raw.append(0)  # filter type None
        for start in range(0, width, per_byte):
            byte = 0
            for i in range(per_byte):
                value = row[start + i] if start + i < width else 0
                byte |= value << (8 - bit_depth * (i + 1))
            raw.append(byte)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, 3, 0, 0, 0))
    png += chunk(b"PLTE", bytes(v for p in palette for v in p))
    if alpha is not None:
        png += chunk(b"tRNS", bytes(alpha))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# --- the two pictures -----------------------------------------------------

DARK = (40.0, 44.0, 52.0)
RED = (215.0, 30.0, 30.0)
METAL = (185.0, 190.0, 198.0)


def joystick_layers(s, ox, oy):
    """The joystick in a 150 x 193 frame, scaled by s and moved by ox, oy."""
    def p(v, o):
        return v * s + o
    def ell(cx, cy, rx, ry):
        return ellipse(p(cx, ox), p(cy, oy), rx * s, ry * s)
    return [
        # shadow on the desk
        (ell(75, 176, 66, 11), flat((120.0, 128.0, 140.0))),
        # base: front face, then top face
        (rounded_rect(p(12, ox), p(128, oy), p(138, ox), p(176, oy), 12 * s),
         vertical(p(128, oy), p(176, oy), (70.0, 76.0, 88.0), (22.0, 24.0, 30.0))),
        (rounded_rect(p(12, ox), p(120, oy), p(138, ox), p(158, oy), 12 * s),
         vertical(p(120, oy), p(158, oy), (112.0, 120.0, 134.0), (58.0, 64.0, 76.0))),
        # two fire buttons on the base
        (ell(33, 139, 9, 5), sphere(p(33, ox), p(137, oy), 9 * s, RED)),
        (ell(117, 139, 9, 5), sphere(p(117, ox), p(137, oy), 9 * s, (40.0, 90.0, 220.0))),
        # rubber boot where the stick enters the base
        (ell(75, 139, 20, 8), sphere(p(75, ox), p(134, oy), 20 * s, DARK)),
        # the stick
        (tapered(p(58, oy), p(138, oy), p(75, ox), 6 * s, 8 * s), cylinder(p(75, ox), 8 * s, METAL)),
        # the ball grip with its thumb button
        (ell(75, 40, 27, 27), sphere(p(75, ox), p(40, oy), 27 * s, RED)),
        (ell(68, 21, 7, 4), sphere(p(68, ox), p(20, oy), 7 * s, (240.0, 200.0, 40.0))),
    ]


def draw_lpic(path):
    width, height = 150, 193
    layers = [(lambda x, y: True,
               vertical(0, height, (196.0, 214.0, 236.0), (250.0, 250.0, 252.0)))]
    layers += joystick_layers(1.0, 0.0, 6.0)
    rows = render(width, height, layers, 4)
    pixels = [[tuple(round(v) for v in px[:3]) for px in row] for row in rows]
    counts = {}
    for row in pixels:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    palette = median_cut(counts, 256)
    palette += [(0, 0, 0)] * (256 - len(palette))  # always a full 256-entry palette
    lookup = {c: nearest(palette, c) for c in counts}
    write_indexed_png(path, width, height, [[lookup[c] for c in row] for row in pixels], palette, 8)


# The icon's own 16 colours; entry 0 is the transparent background.
ICON_PALETTE = [
    (0, 0, 0), (16, 16, 20), (48, 52, 62), (84, 90, 104),
    (128, 136, 150), (176, 182, 192), (228, 230, 236), (255, 255, 255),
    (96, 8, 8), (160, 20, 20), (215, 30, 30), (245, 90, 80),
    (40, 90, 220), (240, 200, 40), (120, 128, 140), (64, 20, 20),
]


def draw_icon(path):
    size = 32
    # The About picture's joystick, scaled down to 30 pixels high; pixels
    # less than half covered stay transparent, so the edge is crisp.
    s = 30.0 / 193.0
    ox = (size - 150 * s) / 2.0
    layers = joystick_layers(s, ox, 1.0 - 6 * s)
    rows = render(size, size, layers, 4)
    indices = []
    for row in rows:
        out = []
        for r, g, b, cover in row:
            out.append(0 if cover < 0.5 else 1 + nearest(ICON_PALETTE[1:], (r, g, b)))
        indices.append(out)
    alpha = [0] + [255] * 15
    write_indexed_png(path, size, size, indices, ICON_PALETTE, 4, alpha)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    draw_icon(os.path.join(out, "mainicon.png"))
    draw_lpic(os.path.join(out, "lpic.png"))


if __name__ == "__main__":
    main()
