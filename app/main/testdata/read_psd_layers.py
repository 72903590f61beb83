"""Reads a layered PSD file with psd-tools and writes what it sees of its
layers to a text file for the painter's second session test: the size, then
one line a layer, bottom first: its kind ("type" for a text layer, "pixel"
otherwise), its blend mode's name, its opacity (0 to 255), its name and,
for a text layer, its text (or what could not be read of it), the fields
apart by tabs. psd-tools reads the text of the newer "TySh" form itself; of
the older "tySh" form it gives the block's bytes, whose lines of characters
are read here."""
import struct
import sys

from psd_tools import PSDImage
from psd_tools.constants import Tag


def old_type_tool_text(data):
    """The characters of a "tySh" payload: version, transform, fonts, styles,
    then the lines of (character, style mark) pairs."""
    at = 2 + 6 * 8 + 2
    faces, = struct.unpack_from('>H', data, at)
    at += 2
    for _ in range(faces):
        at += 2 + 4
        for _ in range(3):
            at += 1 + data[at]
        at += 2
        axes, = struct.unpack_from('>I', data, at)
        at += 4 + 4 * axes
    styles, = struct.unpack_from('>H', data, at)
    at += 2 + styles * 26
    at += 2 + 4 + 4 + 16
    lines, = struct.unpack_from('>H', data, at)
    at += 2
    text = []
    for _ in range(lines):
        count, = struct.unpack_from('>I', data, at)
        at += 4 + 2 + 2
        for _ in range(count):
            character, = struct.unpack_from('>H', data, at)
            text.append(chr(character))
            at += 4
    return ''.join(text)


def layer_text(layer):
    try:
        old = layer.tagged_blocks.get_data(Tag.TYPE_TOOL_INFO)
        if old is not None:
            return old_type_tool_text(bytes(old))
        return layer.text
    except Exception as error:  # noqa: BLE001 - told to the test
        return f'<unreadable: {type(error).__name__} {error}>'


path, out = sys.argv[1], sys.argv[2]
psd = PSDImage.open(path)
with open(out, 'w', encoding='utf-8') as f:
    f.write(f'{psd.width} {psd.height}\n')
    for layer in psd.descendants():
        kind = 'type' if layer.kind == 'type' else 'pixel'
        text = layer_text(layer) if kind == 'type' else ''
        text = ' '.join(text.replace('\t', ' ').splitlines())
        f.write(f'{kind}\t{layer.blend_mode.name}\t{layer.opacity}\t{layer.name}\t{text}\n')
