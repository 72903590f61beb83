#!/usr/bin/env python3
"""Draws the sticker sheets that ship with the program and writes them as
sticker sheet files under "Default Resources/Stickers", which the first start
copies into the user's sticker folder.

Run it from anywhere: the build never runs it; the files it made are committed.

A sheet file is the header text (string 279) as 8-bit text and a zero byte,
then one chunk 0xFF003C00 of records, each a 32-bit tag, a 64-bit size and
the payload, all little-endian: the GUID, the name (UTF-16 with CR LF), the
shadow default, the grid, the preview (PNG), the sheet's size, and for each
sticker its index and its record 0xFF003C40 (plane 4 as colour, plane 5 as
the height of its relief, plane 6 as its gloss, PNG each, and its place in
the grid).
"""
import math
import os
import struct
import uuid
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "Default Resources", "Stickers")
HEADER = b"Tintora Sticker Sheet"
SIDE = 96
SUPER = 4  # samples a side for the edges' coverage
# A satin sheen: without a gloss plane the lighting takes the alpha as the
# gloss, as of a varnished sticker.
GLOSS = 8


def png(width, height, rows, grey):
    """rows: a list of bytearrays, RGBA (or grey) bytes each."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw.extend(row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    kind = 0 if grey else 6
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0))
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def record(tag, payload):
    return struct.pack("<IQ", tag, len(payload)) + payload


# ---- the shapes, each inside(x, y) on the unit square (y down) ----

def star(x, y):
    dx, dy = x - 0.5, y - 0.53
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx) + math.pi / 2
    # Five points: the radius swings between the inner and the outer one.
    k = (math.cos(5 * a) + 1) / 2
    return r < 0.17 + 0.3 * k ** 3


def heart(x, y):
    u, v = (x - 0.5) * 3.0, (0.47 - y) * 3.0
    return (u * u + v * v - 1) ** 3 - u * u * v ** 3 < 0


def leaf(x, y):
    # A pointed oval turned on its diagonal, with a stalk.
    u = (x - y) / math.sqrt(2)
    v = (x + y - 1) / math.sqrt(2)
    body = (u / 0.2) ** 2 + (v / 0.42) ** 2 < 1 - 0.6 * abs(v / 0.42) ** 3
    stalk = abs(u) < 0.018 and 0.3 < v < 0.48
    return body or stalk


def flower(x, y):
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    return r < 0.2 + 0.24 * abs(math.cos(2.5 * a))


def sun(x, y):
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    rays = r < 0.46 and abs(math.sin(6 * a)) < 0.22 * (0.46 - r) / 0.46 + 0.05 and r > 0.3
    return r < 0.27 or rays


def moon(x, y):
    inside = math.hypot(x - 0.5, y - 0.5) < 0.4
    bite = math.hypot(x - 0.66, y - 0.4) < 0.33
    return inside and not bite


def star_colour(x, y):
    return (250, 200 - int(60 * y), 40)


def heart_colour(x, y):
    return (220 - int(40 * y), 30, 60)


def leaf_colour(x, y):
    vein = abs((x - y) / math.sqrt(2)) < 0.012
    return (150, 210, 120) if vein else (50 + int(60 * x), 150, 50)


def flower_colour(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    return (250, 210, 60) if r < 0.11 else (240, 120, 190)


def sun_colour(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    return (255, 220, 70) if r < 0.27 else (255, 150, 40)


def moon_colour(x, y):
    return (230, 232, 215)


SHAPES = [
    ("star", star, star_colour),
    ("heart", heart, heart_colour),
    ("leaf", leaf, leaf_colour),
    ("flower", flower, flower_colour),
    ("sun", sun, sun_colour),
    ("moon", moon, moon_colour),
]


def draw(inside, colour):
    """The colour plane (RGBA rows), the height and the gloss planes (grey rows)."""
    coverage = [[0.0] * SIDE for _ in range(SIDE)]
    for py in range(SIDE):
        for px in range(SIDE):
            hits = 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = (px + (sx + 0.5) / SUPER) / SIDE
                    y = (py + (sy + 0.5) / SUPER) / SIDE
                    hits += 1 if inside(x, y) else 0
            coverage[py][px] = hits / (SUPER * SUPER)
    # The relief: the coverage blurred twice with a box of 7, so that each
    # shape swells from its edge like a thick sticker.
    height = coverage
    for _ in range(2):
        height = box(height, 3)
    rows = []
    heights = []
    glosses = []
    for py in range(SIDE):
        row = bytearray()
        hrow = bytearray()
        grow = bytearray()
        for px in range(SIDE):
            a = coverage[py][px]
            r, g, b = colour((px + 0.5) / SIDE, (py + 0.5) / SIDE)
            row.extend((r, g, b, int(round(a * 255))))
            hrow.append(int(round(min(1.0, height[py][px]) * a * 255)))
            grow.append(int(round(GLOSS * a)))
        rows.append(row)
        heights.append(hrow)
        glosses.append(grow)
    return rows, heights, glosses


def box(values, reach):
    n = len(values)
    out = [[0.0] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            total = 0.0
            count = 0
            for yy in range(max(0, y - reach), min(n, y + reach + 1)):
                for xx in range(max(0, x - reach), min(n, x + reach + 1)):
                    total += values[yy][xx]
                    count += 1
            out[y][x] = total / count
    return out


def preview(stickers, columns, rows, cell):
    """The sheet in small: each sticker's colour halved into its cell over a
    light card."""
    width, height = columns * cell, rows * cell
    out = [bytearray((246, 244, 238, 255) * width) for _ in range(height)]
    step = SIDE // cell
    for index, (colour_rows, _, _) in enumerate(stickers):
        c, r = index % columns, index // columns
        for y in range(cell):
            for x in range(cell):
                weighted = [0, 0, 0]
                alpha = 0
                for yy in range(step):
                    for xx in range(step):
                        at = (x * step + xx) * 4
                        px = colour_rows[y * step + yy][at:at + 4]
                        alpha += px[3]
                        for k in range(3):
                            weighted[k] += px[k] * px[3]
                a = alpha / (step * step) / 255
                at = (c * cell + x) * 4
                row = out[r * cell + y]
                for k in range(3):
                    paint = weighted[k] / alpha if alpha else 0
                    row[at + k] = int(round(row[at + k] * (1 - a) + paint * a))
    return png(width, height, out, False)


def sheet(name, shapes, columns, rows):
    stickers = [draw(inside, colour) for _, inside, colour in shapes]
    guid = uuid.uuid5(uuid.NAMESPACE_URL, "tintora:stickers:" + name).bytes
    body = record(0xFF003C04, guid)
    body += record(0xFF003C06, (name + "\r\n").encode("utf-16-le"))
    body += record(0xFF003C07, struct.pack("<i", 1))
    body += record(0xFF003C01, struct.pack("<ii", columns, rows))
    body += record(0xFF003C03, preview(stickers, columns, rows, 48))
    body += record(0xFF003C05, struct.pack("<ii", columns * SIDE, rows * SIDE))
    for index, (colour_rows, height_rows, gloss_rows) in enumerate(stickers):
        c, r = index % columns, index // columns
        inner = record(0xFF003C45, png(SIDE, SIDE, colour_rows, False))
        inner += record(0xFF003C46, png(SIDE, SIDE, height_rows, True))
        inner += record(0xFF003C47, png(SIDE, SIDE, gloss_rows, True))
        inner += record(0xFF003C49, struct.pack("<ff", (c + 0.5) / columns, (r + 0.5) / rows))
        body += record(0xFF003C02, struct.pack("<i", index))
        body += record(0xFF003C40, inner)
    return HEADER + b"\0" + record(0xFF003C00, body)


def main():
    folder = os.path.join(OUT, "Basics")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Shapes.stk"), "wb") as f:
        f.write(sheet("Shapes", SHAPES, 3, 2))


if __name__ == "__main__":
    main()
