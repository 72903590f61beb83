"""Reads a layered PSD file with psd-tools and writes what it sees to a text
file for the painter's session test: the size, the number of layers, how
many pixels of the top layer are painted on two given rows (a stroke's and a
blank one), then the merged picture as 0xRRGGBB numbers, row by row."""
import sys

import numpy
from psd_tools import PSDImage

path, out, stroke_row, blank_row = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
psd = PSDImage.open(path)
layers = list(psd.descendants())
top = layers[-1].numpy() if layers else None


def painted(row):
    if top is None or top.shape[2] < 4:
        return -1
    return int(numpy.count_nonzero(top[row, :, 3] > 0))


merged = numpy.asarray(psd.topil().convert('RGB'), dtype=numpy.uint32)
values = (merged[:, :, 0] << 16) | (merged[:, :, 1] << 8) | merged[:, :, 2]
with open(out, 'w') as f:
    f.write(f'{psd.width} {psd.height} {len(layers)} {painted(stroke_row)} {painted(blank_row)}\n')
    for row in values:
        f.write(' '.join(format(int(v), 'x') for v in row))
        f.write('\n')
