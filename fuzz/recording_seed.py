#!/usr/bin/env python3
"""Writes corpus/painting_file/recording_kept.ptg: the full painting seed with
a recording in progress kept after it (chunk 0xFF004280 and its inner chunks).
Run from anywhere."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(tag, payload):
    return struct.pack('<IQ', tag, len(payload)) + payload


text = b'\xff\xfe' + '<Header>\r\n</Header>\r\n<Events>\r\n'.encode('utf-16-le')
inner = (chunk(0xFF004281, text) + chunk(0xFF004282, struct.pack('<i', 1)) + chunk(0xFF004283, struct.pack('<Q', 22)) +
         chunk(0xFF004284, struct.pack('<I', 0x1034)) + chunk(0xFF004286, struct.pack('<III', 2, 0x51, 0xB2DFA001)) +
         chunk(0xFF004287, struct.pack('<i', 1)))
folder = os.path.join(HERE, 'corpus', 'painting_file')
with open(os.path.join(folder, 'full.ptg'), 'rb') as f:
    base = f.read()
with open(os.path.join(folder, 'recording_kept.ptg'), 'wb') as f:
    f.write(base + chunk(0xFF004280, inner))
