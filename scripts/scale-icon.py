#!/usr/bin/env python3
"""Scales the program icon to the hicolor theme's sizes for the desktop menu.

Reads resources/mainicon.png (32 x 32) and writes
  OUTDIR/hicolor/NxN/apps/io.github.quivermark.Quivermark.png
for every size below, as 8-bit RGBA PNGs. Each target pixel is the
area-weighted average of the source pixels it covers (alpha-weighted, so
the transparent background does not darken the edge). Whole-number
enlargements therefore keep the icon's pixels as sharp blocks; the smaller
and odd sizes blend. Integer arithmetic only and no time stamps in the
files, so running it again gives the same bytes.

Usage: scripts/scale-icon.py [source PNG] [output directory]
       defaults: resources/mainicon.png packaging/icons
"""

import os
import struct
import sys
import zlib

APP_ID = "io.github.quivermark.Quivermark"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


# --- PNG reading: the colour types and depths the icon may come in ---------


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(data, height, stride, bpp):
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = data[pos], bytearray(data[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = prev[i], (prev[i - bpp] if i >= bpp else 0)
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown PNG filter {kind}")
        rows.append(line)
        prev = line
    return rows


def read_png(path):
    """Returns (width, height, rows of (r, g, b, a) tuples)."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, palette, trns = 8, b"", [], b""
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
    if interlace or depth == 16:
        raise ValueError(f"{path}: interlaced and 16-bit PNGs are not handled")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    stride = (width * channels * depth + 7) // 8
    rows = unfilter(zlib.decompress(idat), height, stride, max(1, channels * depth // 8))
    pixels = []
    for line in rows:
        if depth < 8:
            per_byte, mask = 8 // depth, (1 << depth) - 1
            values = [(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask
                      for x in range(width)]
        else:
            values = list(line)
        out = []
        for x in range(width):
            if colour == 3:
                i = values[x]
                out.append(palette[i] + ((trns[i] if i < len(trns) else 255),))
            elif colour == 0:
                v = values[x] * 255 // ((1 << depth) - 1)
                out.append((v, v, v, 255))
            elif colour == 4:
                v, a = values[2 * x:2 * x + 2]
                out.append((v, v, v, a))
            elif colour == 2:
                out.append(tuple(values[3 * x:3 * x + 3]) + (255,))
            else:
                out.append(tuple(values[4 * x:4 * x + 4]))
        pixels.append(out)
    return width, height, pixels


# --- scaling and writing ---------------------------------------------------


def spans(src, dst):
    """For each target index, the (source index, overlap) pairs it covers.

    Measured in units of 1 / (src * dst): source pixel i spans
    [i * dst, (i + 1) * dst), target pixel j spans [j * src, (j + 1) * src).
    """
    out = []
    for j in range(dst):
        lo, hi = j * src, (j + 1) * src
        out.append([(i, min(hi, (i + 1) * dst) - max(lo, i * dst))
                    for i in range(lo // dst, (hi - 1) // dst + 1)])
    return out


def scale(width, height, pixels, size):
    xs, ys = spans(width, size), spans(height, size)
    rows = []
    for ycover in ys:
        row = []
        for xcover in xs:
            r = g = b = a = area = 0
            for sy, wy in ycover:
                for sx, wx in xcover:
                    w = wx * wy
                    pr, pg, pb, pa = pixels[sy][sx]
                    r, g, b, a, area = r + pr * pa * w, g + pg * pa * w, b + pb * pa * w, a + pa * w, area + w
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                # Rounded to nearest: colours by total alpha, alpha by area.
                row.append(((2 * r + a) // (2 * a), (2 * g + a) // (2 * a),
                            (2 * b + a) // (2 * a), (2 * a + area) // (2 * area)))
        rows.append(row)
    return rows


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_rgba_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "mainicon.png")
    outdir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "packaging", "icons")
    width, height, pixels = read_png(source)
    for size in SIZES:
        folder = os.path.join(outdir, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_rgba_png(os.path.join(folder, APP_ID + ".png"), scale(width, height, pixels, size))


if __name__ == "__main__":
    main()
