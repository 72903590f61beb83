#!/usr/bin/env python3
"""Writes the chunk lists of the gradient file check's fuzz seeds next to
itself: the header first, the header after another chunk in other letter
case, and a header chunk of another text."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(tag, payload):
    return struct.pack("<IQ", tag, len(payload)) + payload


def line(text):
    return (text + "\r\n").encode("utf-16-le")


FILES = {
    "header.tgr": chunk(100, line("Tintora Gradient File")) + chunk(101, struct.pack("<i", 1)),
    "header_later.tgr": chunk(102, b"\x89PNG") + chunk(100, line("  TINTORA GRADIENT FILE")),
    "other_header.tgr": chunk(100, line("Something Else")),
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
