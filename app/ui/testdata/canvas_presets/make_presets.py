#!/usr/bin/env python3
# Writes the canvas preset files of this folder byte for byte as the program
# writes them (a UTF-16 header line, then tagged chunks: a 32-bit tag, a
# 64-bit size, the payload, little-endian), with small PNG pictures, and a
# few damaged ones. They seed the canvas preset reader's fuzz target.
#   python3 make_presets.py [FOLDER]
import os
import struct
import sys
import zlib

HEADER = "Tintora Canvas Preset"


def chunk(tag, payload):
    return struct.pack("<IQ", tag, len(payload)) + payload


def text(value):
    return (value + "\r\n").encode("utf-16-le")


def png(width, height, colour_type, rows):
    def part(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    head = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + part(b"IHDR", head) + part(b"IDAT", zlib.compress(raw)) + part(b"IEND", b"")


GRAIN = png(4, 4, 0, [bytes((x * 60 + y * 5) & 0xFF for x in range(4)) for y in range(4)])
PATTERN = png(2, 2, 6, [bytes([0x20, 0x40, 0xA0, 0xFF] * 2) for _ in range(2)])


def preset(grain=True, pattern=True, name="Rough Linen"):
    body = chunk(0, struct.pack("<i", 2))
    body += chunk(3, struct.pack("<I", 0xFFF0E8D8))
    body += chunk(4, struct.pack("<i", 230))
    body += chunk(5, struct.pack("<f", 0.35))
    body += chunk(6, struct.pack("<i", 0))
    body += chunk(7, struct.pack("<f", -0.25))
    body += chunk(8, struct.pack("<f", 0.3))
    body += chunk(9, struct.pack("<f", 0.1))
    if grain:
        body += chunk(10, GRAIN)
    if pattern:
        body += chunk(11, PATTERN)
    body += chunk(12, struct.pack("<f", 0.6))
    body += chunk(13, struct.pack("<f", 0.8))
    body += chunk(14, struct.pack("<i", 1))
    body += chunk(15, text(name))
    return text(HEADER) + body


FILES = {
    "linen.cpr": preset(),
    "no_pictures.cpr": preset(grain=False, pattern=False),
    "header_only.cpr": text(HEADER),
    "grain_by_name.cpr": text(HEADER) + chunk(2, text("Canvas Grain")) + chunk(1, text("dropped")),
    "record_too_long.cpr": text(HEADER) + struct.pack("<IQ", 5, 4000) + struct.pack("<f", 0.5),
    "damaged_picture.cpr": text(HEADER) + chunk(10, GRAIN[:40]) + chunk(3, struct.pack("<I", 0xFF102030)),
    "later_records.cpr": preset() + chunk(40, b"\x01\x02\x03\x04"),
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in FILES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
