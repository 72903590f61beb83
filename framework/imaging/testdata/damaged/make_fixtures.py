#!/usr/bin/env python3
"""Small files whose headers declare far more picture than their data holds.

  rle_bmp.bmp      1 KB of run-length BMP declaring 2048 x 61706: moves and an
                   end of bitmap, no pixels
  wide_jpeg.jpg    codecs/gray.jpg with its frame header saying 64501 x 2054
  preview.ptg      a painting file whose preview is a 322-byte RLE4 BMP
                   declaring 9729 x 11524 (fuzz/corpus/painting_preview)
  merged_psd.psd   a 123-byte PSD declaring 29964 x 29996 whose merged image
                   has compression 32 (fuzz/corpus/clipboard_picture, less
                   the byte that chose the clipboard form)

Run from anywhere; the tests only read what it leaves here.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", "..", "..", ".."))


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


def read(*parts):
    with open(os.path.join(*parts), "rb") as f:
        return f.read()


# RLE8, bottom-up; 256 palette entries would make it larger than the data, so
# the header names 16 colours.
colours = 16
data = b"\x00\x02\xff\xff" * 220 + b"\x00\x01"
offset = 14 + 40 + 4 * colours
info = struct.pack("<IiiHHIIiiII", 40, 2048, 61706, 1, 8, 1, len(data), 2835, 2835, colours, 0)
palette = b"".join(struct.pack("<I", i * 0x111111) for i in range(colours))
write("rle_bmp.bmp", b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data)

# The baseline frame header (FFC0): length, precision, then height and width.
jpeg = bytearray(read(here, "..", "codecs", "gray.jpg"))
sof = jpeg.index(b"\xff\xc0")
jpeg[sof + 5:sof + 9] = struct.pack(">HH", 2054, 64501)
write("wide_jpeg.jpg", bytes(jpeg))

write("preview.ptg", read(root, "fuzz", "corpus", "painting_preview",
                          "timeout-264e9db4f3a5f053da636cd6b3b8b4d578edba8e"))
write("merged_psd.psd", read(root, "fuzz", "corpus", "clipboard_picture",
                             "oom-86aca2a4aa21810112e59d6a96fb864b06b8914f")[1:])
