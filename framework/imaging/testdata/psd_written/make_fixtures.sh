#!/bin/sh
# Rebuilds the PSD files our writer makes, with what other programs read from
# them, for the writer's tests. The tests and the build never run this; it needs
# ImageMagick and python3-psd-tools:
#   apt-get install -y imagemagick python3-psd-tools
# and a built test program (the first argument, else the sanitizer build's).
#
#   NAME.psd     written by vCPsdIO::Write from the images of the test
#                PsdWriter.WrittenFilesMatchTheOnesImageMagickRead
#   NAME.rgba    the merged image as ImageMagick reads it: 8-bit R, G, B, A,
#                rows top first. ImageMagick takes the merged colours of partly
#                clear pixels as premultiplied (psd-tools as matted on white),
#                where our writer stores them straight, so only opaque and
#                clear pixels are compared there
#   NAME.layer.rgba  the same for the "Background " layer of a file with one
#   layers.txt   every file as psd-tools reads it: header, image resources,
#                thumbnail size, layer records with their channels
set -eu
cd "$(dirname "$0")"
here=$PWD
tests=${1:-../../../../build/test/framework/imaging/fw_imaging_tests}
CONVERT=/usr/bin/convert

rm -f ours_*.psd ours_*.rgba
TINTORA_WRITE_PSD_FIXTURES="$here" "$tests" \
  --gtest_filter=PsdWriter.WrittenFilesMatchTheOnesImageMagickRead > /dev/null

for psd in ours_*.psd; do
  $CONVERT "${psd}[0]" -depth 8 "rgba:${psd%.psd}.rgba"
  if [ "$($CONVERT "$psd" info: | wc -l)" -gt 1 ]; then
    $CONVERT "${psd}[1]" -depth 8 "rgba:${psd%.psd}.layer.rgba"
  fi
done

/usr/bin/python3 - > layers.txt <<'PY'
import glob
from psd_tools import PSDImage
for name in sorted(glob.glob('ours_*.psd')):
    psd = PSDImage.open(name)
    record = psd._record
    header = record.header
    info = record.layer_and_mask_information.layer_info
    print(f'{name}: mode {int(header.color_mode)}, depth {header.depth}, channels {header.channels}, '
          f'{header.width} x {header.height}, merged compression {int(record.image_data.compression)}')
    print(f'  resources {[int(key) for key in record.image_resources.keys()]}')
    thumbnail = psd.thumbnail()
    print(f'  thumbnail {thumbnail.size[0]} x {thumbnail.size[1]}' if thumbnail else '  thumbnail none')
    count = info.layer_count if info is not None else 0
    print(f'  layers {count}')
    for layer in (info.layer_records if info is not None else []):
        channels = [(int(c.id), int(c.length)) for c in layer.channel_info]
        print(f'  {layer.name!r} {layer.blend_mode.value.decode()!r} opacity {layer.opacity} '
              f'box {layer.top},{layer.left},{layer.bottom},{layer.right} channels {channels}')
    for layer in psd:
        pixels = layer.numpy()
        print(f'  layer {layer.name!r}: {pixels.shape[1]} x {pixels.shape[0]}, {pixels.shape[2]} planes')
PY
