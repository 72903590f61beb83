#!/bin/sh
# Regenerates the PSD files that other programs wrote, and the pixels those
# programs read back from them, for the reader's tests. The tests and the build
# never run this; it needs ImageMagick, GIMP and python3-psd-tools:
#   apt-get install -y imagemagick gimp python3-psd-tools
#
# Every image is 8 x 6. For each NAME.psd there is NAME.rgba: the merged image
# as ImageMagick reads it, 8-bit RGBA rows, top row first. layers.txt lists
# every file's layer records as psd-tools reads them (name, blend key,
# opacity, section type), which the tests hold as their expectation.
set -eu
cd "$(dirname "$0")"
CONVERT=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The layers: an opaque ground with a green band, a transparent sky layer with
# one blue rectangle, and the two flattened.
$CONVERT -size 8x6 'xc:rgb(200,40,10)' -fill 'rgb(20,180,60)' -draw 'rectangle 0,3 7,5' "$work/ground.png"
$CONVERT -size 8x6 xc:none -fill 'rgb(30,60,220)' -draw 'rectangle 2,1 5,4' "$work/sky.png"
$CONVERT "$work/ground.png" "$work/sky.png" -background none -flatten "$work/flat.png"

# ImageMagick writes the first image as the merged image and every image after
# it as a layer.
$CONVERT "$work/flat.png" -label Ground "$work/ground.png" -label Sky "$work/sky.png" \
  -type TrueColorAlpha -compress RLE im_rgb8_layers.psd
# A transparent merged image (fully clear or fully opaque pixels only: the
# colour of a partly clear merged pixel is read differently by different
# programs), uncompressed.
$CONVERT "$work/sky.png" -label Sky "$work/sky.png" -type TrueColorAlpha -compress None im_rgb8_alpha_raw.psd
$CONVERT "$work/flat.png" -label Ground "$work/ground.png" -depth 16 -type TrueColor -compress RLE im_rgb16.psd
$CONVERT "$work/flat.png" -label Ground "$work/ground.png" -depth 16 -type TrueColor -compress None im_rgb16_raw.psd
$CONVERT "$work/flat.png" -colorspace Gray -label Ground "$work/ground.png" -colorspace Gray \
  -label Sky "$work/sky.png" -colorspace Gray -type GrayscaleAlpha -compress RLE im_grey8_layers.psd

# GIMP: a paper layer, a multiplying ink layer with a clear surround, and a
# group holding a screen layer at 60% opacity; packed.
cat > "$work/gimp.scm" <<'EOF'
(let* ((img (car (gimp-image-new 8 6 RGB)))
       (paper (car (gimp-layer-new img 8 6 RGBA-IMAGE "Paper" 100 LAYER-MODE-NORMAL)))
       (ink (car (gimp-layer-new img 8 6 RGBA-IMAGE "Ink" 100 LAYER-MODE-MULTIPLY)))
       (group (car (gimp-layer-group-new img)))
       (glow (car (gimp-layer-new img 8 6 RGBA-IMAGE "Glow" 60 LAYER-MODE-SCREEN))))
  (gimp-image-insert-layer img paper 0 0)
  (gimp-context-set-foreground '(200 40 10))
  (gimp-drawable-fill paper FILL-FOREGROUND)
  (gimp-image-insert-layer img ink 0 -1)
  (gimp-drawable-fill ink FILL-TRANSPARENT)
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 1 1 4 3)
  (gimp-context-set-foreground '(30 60 220))
  (gimp-drawable-edit-fill ink FILL-FOREGROUND)
  (gimp-selection-none img)
  (gimp-item-set-name group "Folder")
  (gimp-image-insert-layer img group 0 -1)
  (gimp-image-insert-layer img glow group 0)
  (gimp-drawable-fill glow FILL-TRANSPARENT)
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 4 2 4 4)
  (gimp-context-set-foreground '(20 180 60))
  (gimp-drawable-edit-fill glow FILL-FOREGROUND)
  (gimp-selection-none img)
  (file-psd-save RUN-NONINTERACTIVE img glow "OUT" "OUT" 1 0)
  (gimp-image-delete img))
EOF
sed "s|OUT|$PWD/gimp_rgb8_groups.psd|g" "$work/gimp.scm" > "$work/gimp_out.scm"
HOME="$work" gimp -i -d -f -b "$(cat "$work/gimp_out.scm")" -b '(gimp-quit 0)' > /dev/null 2>&1

for psd in *.psd; do
  $CONVERT "${psd}[0]" -depth 8 "rgba:${psd%.psd}.rgba"
done

/usr/bin/python3 - > layers.txt <<'EOF'
import glob
from psd_tools import PSDImage
for name in sorted(glob.glob('*.psd')):
    record = PSDImage.open(name)._record
    info = record.layer_and_mask_information.layer_info
    header = record.header
    print(f'{name}: mode {int(header.color_mode)}, depth {header.depth}, channels {header.channels}, '
          f'layers {info.layer_count}, merged compression {int(record.image_data.compression)}')
    for layer in info.layer_records:
        blocks = layer.tagged_blocks
        section = blocks.get_data(b'lsct') if blocks is not None else None
        kind = int(section.kind) if section is not None else 0
        print(f'  {layer.name!r} {layer.blend_mode.value.decode()!r} opacity {layer.opacity} section {kind}')
EOF
