#!/bin/sh
# Regenerates the layered PSD files that other programs wrote, for the tests
# of the PSD import, and what psd-tools reads from them. The tests and the
# build never run this; it needs ImageMagick, GIMP, Krita, Xvfb and psd-tools:
#   apt-get install -y imagemagick gimp krita xvfb python3-psd-tools
#
# Every painting is 64 x 50. layers.txt lists every file's layer records as
# psd-tools reads them, one line a record, bottom first, fields separated by
# tabs: index, name (UTF-8), blend key, opacity, hidden (1) or shown (0), the
# section type, the bounds (left,top,right,bottom) and the picture of the
# layer's pixels psd-tools reads (NAME.INDEX.png: 8-bit RGBA over the whole
# painting, clear where the layer has no pixels; the high byte of 16-bit
# samples) or "-" for a section divider. A divider's blend key is that of
# its section block.
set -eu
cd "$(dirname "$0")"
here=$PWD
CONVERT=/usr/bin/convert
PYTHON=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f ./*.psd ./*.png layers.txt

# ---- ImageMagick: the first image is the merged image, every later one a layer ----
$CONVERT -size 64x50 'xc:rgb(200,40,10)' -fill 'rgb(20,180,60)' -draw 'rectangle 0,30 63,49' "$work/ground.png"
$CONVERT -size 64x50 xc:none -fill 'rgb(30,60,220)' -draw 'rectangle 10,5 40,25' "$work/sky.png"
# A small layer that reaches past the right and bottom edges.
$CONVERT -size 30x20 xc:none -fill 'rgb(250,220,30)' -draw 'circle 15,10 15,1' "$work/sun.png"
$CONVERT "$work/ground.png" "$work/sky.png" -background none -flatten "$work/flat.png"
$CONVERT "$work/flat.png" -label Ground "$work/ground.png" -label Sky "$work/sky.png" \
  -label Sun -page +50+40 "$work/sun.png" -type TrueColorAlpha -compress RLE im_rgb8_layers.psd
$CONVERT "$work/flat.png" -colorspace Gray -label Ground "$work/ground.png" -colorspace Gray \
  -label Sky "$work/sky.png" -colorspace Gray -type GrayscaleAlpha -compress RLE im_grey8_layers.psd
$CONVERT "$work/flat.png" -label Ground "$work/ground.png" -label Sky "$work/sky.png" \
  -depth 16 -type TrueColorAlpha -compress None im_rgb16_raw.psd
# ImageMagick's own choice of compression for the layers: zlib.
$CONVERT "$work/flat.png" -label Ground "$work/ground.png" -label Sky "$work/sky.png" \
  -label Sun -page +50+40 "$work/sun.png" -type TrueColorAlpha im_rgb8_zip.psd
$CONVERT "$work/flat.png" -label Ground "$work/ground.png" -label Sky "$work/sky.png" \
  -depth 16 -type TrueColorAlpha im_rgb16_zip.psd

# ---- GIMP: paper, a multiplying ink layer moved partly off the painting, a
# group with a screen layer at 60% and a hidden layer with an accented name ----
cat > "$work/gimp.scm" <<'EOF'
(let* ((img (car (gimp-image-new 64 50 RGB)))
       (paper (car (gimp-layer-new img 64 50 RGBA-IMAGE "Paper" 100 LAYER-MODE-NORMAL)))
       (ink (car (gimp-layer-new img 40 30 RGBA-IMAGE "Ink" 100 LAYER-MODE-MULTIPLY)))
       (group (car (gimp-layer-group-new img)))
       (glow (car (gimp-layer-new img 64 50 RGBA-IMAGE "Glow" 60 LAYER-MODE-SCREEN)))
       (hidden (car (gimp-layer-new img 64 50 RGBA-IMAGE "Café crème" 100 LAYER-MODE-OVERLAY))))
  (gimp-image-insert-layer img paper 0 0)
  (gimp-context-set-foreground '(230 220 200))
  (gimp-drawable-fill paper FILL-FOREGROUND)
  (gimp-image-insert-layer img ink 0 -1)
  (gimp-layer-set-offsets ink -8 -6)
  (gimp-drawable-fill ink FILL-TRANSPARENT)
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 2 2 30 20)
  (gimp-context-set-foreground '(30 60 220))
  (gimp-drawable-edit-fill ink FILL-FOREGROUND)
  (gimp-selection-none img)
  (gimp-item-set-name group "Folder")
  (gimp-image-insert-layer img group 0 -1)
  (gimp-image-insert-layer img glow group 0)
  (gimp-drawable-fill glow FILL-TRANSPARENT)
  (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 30 10 30 30)
  (gimp-context-set-foreground '(20 180 60))
  (gimp-drawable-edit-fill glow FILL-FOREGROUND)
  (gimp-selection-none img)
  (gimp-image-insert-layer img hidden group 0)
  (gimp-drawable-fill hidden FILL-TRANSPARENT)
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 0 40 64 10)
  (gimp-context-set-foreground '(90 10 120))
  (gimp-drawable-edit-fill hidden FILL-FOREGROUND)
  (gimp-selection-none img)
  (gimp-item-set-visible hidden FALSE)
  (file-psd-save RUN-NONINTERACTIVE img glow "OUT" "OUT" 1 0)
  (gimp-image-delete img))
EOF
sed "s|OUT|$here/gimp_rgb8_groups.psd|g" "$work/gimp.scm" > "$work/gimp_out.scm"
HOME="$work" gimp -i -d -f -b "$(cat "$work/gimp_out.scm")" -b '(gimp-quit 0)' > /dev/null 2>&1

# ---- Krita: an OpenRaster painting it opens and saves as PSD: ground, ink
# multiplied at half strength, a group with a screen layer and a hidden one ----
$PYTHON - "$work/krita.ora" <<'EOF'
import io, sys, zipfile
from PIL import Image, ImageDraw
W, H = 64, 50
def layer(draw):
    im = Image.new('RGBA', (W, H), (0, 0, 0, 0))
    draw(ImageDraw.Draw(im))
    return im
ground = Image.new('RGBA', (W, H), (120, 160, 200, 255))
ink = layer(lambda d: d.rectangle((4, 8, 44, 30), fill=(200, 30, 40, 255)))
light = layer(lambda d: d.ellipse((30, 15, 60, 45), fill=(250, 240, 120, 200)))
off = layer(lambda d: d.rectangle((0, 0, 20, 10), fill=(10, 10, 10, 255)))
def png(im):
    out = io.BytesIO()
    im.save(out, 'PNG')
    return out.getvalue()
stack = '''<?xml version="1.0" encoding="UTF-8"?>
<image w="64" h="50" xres="300" yres="300"><stack>
 <stack name="Stack" opacity="1.0" composite-op="svg:src-over" visibility="visible" isolation="isolate">
  <layer name="Off" src="data/off.png" x="0" y="0" opacity="1.0" composite-op="svg:src-over" visibility="hidden"/>
  <layer name="Light" src="data/light.png" x="0" y="0" opacity="1.0" composite-op="svg:screen" visibility="visible"/>
 </stack>
 <layer name="Ink" src="data/ink.png" x="0" y="0" opacity="0.5" composite-op="svg:multiply" visibility="visible"/>
 <layer name="Ground" src="data/ground.png" x="0" y="0" opacity="1.0" composite-op="svg:src-over" visibility="visible"/>
</stack></image>'''
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'image/openraster')
    z.writestr('stack.xml', stack)
    for name, im in (('ground', ground), ('ink', ink), ('light', light), ('off', off)):
        z.writestr('data/%s.png' % name, png(im))
    z.writestr('mergedimage.png', png(ground))
    z.writestr('Thumbnails/thumbnail.png', png(ground))
EOF
HOME="$work" ../../../../tools/with_xvfb.sh krita "$work/krita.ora" --export --export-filename "$here/krita_rgb8_groups.psd" \
  > /dev/null 2>&1

# ---- what psd-tools reads ----
$PYTHON - > layers.txt <<'EOF'
import glob
import numpy as np
from PIL import Image
from psd_tools import PSDImage
from psd_tools.constants import Tag
for name in sorted(glob.glob('*.psd')):
    psd = PSDImage.open(name)
    record = psd._record
    header = record.header
    records = record.layer_and_mask_information.layer_info.layer_records
    print(f'file\t{name}\t{int(header.color_mode)}\t{header.depth}\t{len(records)}')
    # psd-tools' layers, bottom first as the records are, without the groups.
    pixel_layers = [layer for layer in psd.descendants() if not layer.is_group()]
    stem = name[:-4]
    for index, rec in enumerate(records):
        blocks = rec.tagged_blocks
        section = blocks.get_data(Tag.SECTION_DIVIDER_SETTING) if blocks is not None else None
        kind = int(section.kind) if section is not None else 0
        luni = blocks.get_data(Tag.UNICODE_LAYER_NAME) if blocks is not None else None
        text = (luni if luni is not None else rec.name).rstrip('\x00')
        key = section.blend_mode.value if section is not None and section.blend_mode is not None else rec.blend_mode.value
        hidden = 1 if rec.flags.visible is False else 0
        picture = '-'
        if kind == 0:
            layer = pixel_layers.pop(0)
            data = layer.numpy()
            scale = 65535.0 if header.depth == 16 else 255.0
            values = np.floor(data * scale + 0.5).astype(np.uint32)
            if header.depth == 16:
                values >>= 8
            if values.shape[2] == 1:
                values = np.repeat(values, 3, axis=2)
            if values.shape[2] == 2:
                values = np.concatenate([np.repeat(values[:, :, :1], 3, axis=2), values[:, :, 1:]], axis=2)
            if values.shape[2] == 3:
                values = np.concatenate([values, np.full(values.shape[:2] + (1,), 255, np.uint32)], axis=2)
            canvas = np.zeros((header.height, header.width, 4), np.uint8)
            for y in range(values.shape[0]):
                for x in range(values.shape[1]):
                    cx, cy = rec.left + x, rec.top + y
                    if 0 <= cx < header.width and 0 <= cy < header.height:
                        canvas[cy, cx] = values[y, x]
            picture = f'{stem}.{index}.png'
            Image.fromarray(canvas, 'RGBA').save(picture, optimize=True)
        print(f'layer\t{index}\t{text}\t{key.decode()}\t{rec.opacity}\t{hidden}\t{kind}\t'
              f'{rec.left},{rec.top},{rec.right},{rec.bottom}\t{picture}')
EOF
