"""Reads the sample painting of psd_export_sample --text with psd-tools: the
top layer "Title" is a type layer, and the type tool block psd-tools keeps of
it holds "Hello PSD", each character beside its style (the export writes the
Photoshop 5 form of the block, which psd-tools keeps without parsing). Exits
non-zero with the first difference."""
import struct
import sys
import warnings

from psd_tools import PSDImage
from psd_tools.constants import Tag

warnings.simplefilter('ignore')
psd = PSDImage.open(sys.argv[1])
layers = list(psd.descendants())
titles = [layer for layer in layers if layer.name == 'Title']
if len(titles) != 1:
    print(f'layers: {[layer.name for layer in layers]!r}, expected one "Title"')
    sys.exit(1)
title = titles[0]
if title.kind != 'type':
    print(f'Title kind: {title.kind!r}, expected \'type\'')
    sys.exit(1)
block = title.tagged_blocks.get(Tag.TYPE_TOOL_INFO)
raw = block.data if block is not None and isinstance(block.data, bytes) else b''
text = b''.join(struct.pack('>HH', ord(c), 1) for c in 'Hello PSD')
if text not in raw:
    print(f'Title type block: {raw!r}, without the text "Hello PSD"')
    sys.exit(1)
print('psd-tools reads the text layer as written')
