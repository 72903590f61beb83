#!/usr/bin/env python3
"""Writes the toolbox contents (payloads of chunk 0xFF004580) that seed the
toolbox_content fuzz target: every item kind, local swatches, a preview
picture, and a content whose chunks are cut off."""
import struct
import zlib
from pathlib import Path

here = Path(__file__).resolve().parent


def chunk(tag, payload):
    return struct.pack('<IQ', tag, len(payload)) + payload


def i32(tag, value):
    return chunk(tag, struct.pack('<I', value & 0xFFFFFFFF))


def f32(tag, value):
    return chunk(tag, struct.pack('<f', value))


def text(tag, s):
    return chunk(tag, (s + '\r\n\0').encode('utf-16-le'))


def png(width, height):
    raw = b''.join(b'\0' + bytes([200, 30, 30, 255]) * width for _ in range(height))

    def part(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + part(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            part(b'IDAT', zlib.compress(raw)) + part(b'IEND', b''))


def entry(kind, record):
    return chunk(0, i32(1, kind) + chunk(2, record))


tracing = (i32(0, 0) + i32(1, 1) + i32(2, 1) + f32(3, 0.4) + f32(4, 0.0) + f32(5, 0.5) +
           chunk(6, struct.pack('<ii', 3, -4)) + text(7, 'C:\\Pictures\\trace.png'))
items = [
    entry(0, text(0, 'Wet') + i32(1, 2) + text(1001, 'Oils') + text(1002, 'Thick') + text(1004, 'Pencil') +
          chunk(1003, png(3, 2))),
    entry(0, i32(1, 0) + i32(1000, 0xB2DFA070) + text(1001, 'Old') + text(1002, 'Numbering')),
    entry(2, i32(1, 1) + i32(1000, 0)),
    entry(3, i32(1, 5) + i32(1000, 12)),
    entry(4, i32(1, 9) + i32(1000, 13)),
    entry(5, i32(1, -1) + chunk(1000, tracing) + chunk(1001, png(2, 2))),
    entry(6, i32(1, 3) + text(1000, 'Wheels') + text(1001, 'Warm')),
]
swatches = chunk(5, i32(6, 0) + chunk(7, i32(8, 0xFFFF0000) + text(9, 'Red')) +
                 chunk(7, i32(8, 0) + text(9, 'never set')) + chunk(7, i32(8, 0x8000FF00) + i32(10, 1) + text(9, '%%')))
whole = i32(3, 2) + b''.join(items) + swatches + i32(11, 183)
(here / 'every_kind.tbc').write_bytes(whole)
(here / 'cut_off.tbc').write_bytes(whole[:len(whole) // 2])
(here / 'empty.tbc').write_bytes(i32(3, 2) + i32(11, 0))
