#!/usr/bin/env python3
"""Writes the size preset files of the fuzz seeds next to itself: a whole
preset, one with only the header line, one with a record of another tag
among ours, and one whose record claims more bytes than the file holds.
The header is string 267 and the format digit, UTF-16 little-endian."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(tag, payload):
    return struct.pack("<IQ", tag, len(payload)) + payload


def f32(v):
    return struct.pack("<f", v)


def i32(v):
    return struct.pack("<i", v)


HEAD = "Tintora Size Preset 2\r\n".encode("utf-16-le")
FILES = {
    "a4_in_cm.tsz": HEAD + chunk(0xFF003401, f32(21.0)) + chunk(0xFF003402, f32(29.7))
    + chunk(0xFF003101, f32(300.0)) + chunk(0xFF003400, i32(3)) + chunk(0xFF003404, i32(0)),
    "header_only.tsz": HEAD,
    "unknown_record.tsz": HEAD + chunk(0x12345678, b"abcd") + chunk(0xFF003401, f32(640.0)),
    "record_too_long.tsz": HEAD + struct.pack("<IQ", 0xFF003401, 1 << 40) + f32(1.0),
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
