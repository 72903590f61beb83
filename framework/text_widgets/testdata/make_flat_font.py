#!/usr/bin/env python3
"""Writes flat_font.ttf: a TrueType font whose vertical metrics are all 0
(no ascender, descender or line gap, an empty font box, no OS/2 table), so
that its line height comes out as 0 at every size. It has one glyph, a
square on "A" one em wide; every other character is the empty glyph 0.

    python3 make_flat_font.py [OUTPUT]   (default: flat_font.ttf beside it)
"""
import os
import struct
import sys

UNITS_PER_EM = 1000


def checksum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def head():
    return struct.pack(
        ">IIIIHHqqhhhhHHhhh",
        0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS_PER_EM,
        0, 0,          # created, modified
        0, 0, 0, 0,    # the font box: empty
        0, 8, 2,       # style, smallest size, direction hint
        0, 0)          # short offsets, glyph format


def hhea():
    return struct.pack(
        ">IhhhHhhhhhhhhhhhH",
        0x00010000, 0, 0, 0,  # ascender, descender, line gap: 0
        UNITS_PER_EM, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2)


def maxp():
    return struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 2, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)


def hmtx():
    return struct.pack(">HhHh", UNITS_PER_EM // 2, 0, UNITS_PER_EM, 100)


def glyph_square():
    # One contour of four points on the curve, coordinates as 16-bit deltas.
    return (struct.pack(">hhhhh", 1, 100, 0, 900, 700) + struct.pack(">HH", 3, 0) + bytes([0x01] * 4) +
            struct.pack(">hhhh", 100, 0, 800, 0) + struct.pack(">hhhh", 0, 700, 0, -700))


def cmap():
    a = ord("A")
    segments = struct.pack(">HH", a, 0xFFFF) + b"\0\0" + struct.pack(">HH", a, 0xFFFF) + \
        struct.pack(">HH", (1 - a) & 0xFFFF, 1) + struct.pack(">HH", 0, 0)
    subtable = struct.pack(">HHHHHHH", 4, 14 + len(segments), 0, 4, 4, 1, 0) + segments
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def name():
    records = [(1, "Flat"), (2, "Regular")]
    strings = b""
    entries = b""
    for name_id, text in records:
        encoded = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x0409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">HHH", 0, len(records), 6 + len(entries)) + entries + strings


def post():
    return struct.pack(">IIhhIIIII", 0x00030000, 0, 0, 0, 0, 0, 0, 0, 0)


def font():
    square = glyph_square()
    square += b"\0" * (-len(square) % 4)
    tables = {
        b"cmap": cmap(),
        b"glyf": square,
        b"head": head(),
        b"hhea": hhea(),
        b"hmtx": hmtx(),
        b"loca": struct.pack(">HHH", 0, 0, len(square) // 2),
        b"maxp": maxp(),
        b"name": name(),
        b"post": post(),
    }
    count = len(tables)
    power = 1
    while power * 2 <= count:
        power *= 2
    out = struct.pack(">IHHHH", 0x00010000, count, power * 16, power.bit_length() - 1, (count - power) * 16)
    offset = 12 + 16 * count
    body = b""
    for tag in sorted(tables):
        data = tables[tag]
        out += tag + struct.pack(">III", checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "flat_font.ttf")
    with open(path, "wb") as f:
        f.write(font())


if __name__ == "__main__":
    main()
