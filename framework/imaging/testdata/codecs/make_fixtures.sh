#!/bin/sh
# Regenerates the small reference pictures with ImageMagick, together with the
# pixels ImageMagick decodes each of them to, so that our decoders are checked
# against an independent reader. Every picture is 8 x 6 pixels.
#
#   NAME.EXT         the picture
#   NAME.EXT.rgba    what ImageMagick decodes it to: 8-bit R, G, B, A per pixel,
#                    rows top first
#   gray16.png.gray16   its 16-bit grey levels, little-endian
#   rgba16.png.rgba64   its 16-bit R, G, B, A, little-endian
#
# rgba.png says 150 x 150 pixels per inch, photo.jpg 300 x 200.
#
# Needs `convert` of ImageMagick 6; the tests never run it.
set -e
cd "$(dirname "$0")"
IM=${IM:-/usr/bin/convert}
SIZE=8x6
# Red across, green down, blue along the diagonal; an alpha ramp across with a
# fully transparent first column.
colour() { "$IM" -size $SIZE xc:black -channel R -fx 'i/(w-1)' -channel G -fx 'j/(h-1)' \
  -channel B -fx '(i+j)/(w+h-2)' +channel "$@"; }
with_alpha() { colour -alpha set -channel A -fx 'i==0 ? 0 : i/(w-1)*0.75+0.25' +channel "$@"; }
grey() { "$IM" -size $SIZE xc:black -fx '(i*6+j*5)/(7*6+5*5)' -colorspace Gray "$@"; }

with_alpha -depth 8 -strip -units PixelsPerInch -density 150 -define png:include-chunk=pHYs PNG32:rgba.png
with_alpha -depth 16 -strip PNG64:rgba16.png
grey -depth 8 -define png:color-type=0 -define png:bit-depth=8 -strip gray.png
grey -depth 16 -define png:color-type=0 -define png:bit-depth=16 -strip gray16.png
colour -depth 8 -interlace PNG -strip PNG24:interlaced.png
# Few colours, one of them transparent: a palette with a transparency table.
"$IM" -size $SIZE xc:'#3366cc' -fill '#ff8800' -draw 'rectangle 2,1 5,4' \
  -alpha set -channel A -fx 'j==0 && i<2 ? 0 : 1' +channel -strip PNG8:palette.png
colour -quality 90 -sampling-factor 1x1 -units PixelsPerInch -density 300x200 -strip jpeg:photo.jpg
colour -quality 80 -interlace JPEG -strip jpeg:progressive.jpg
grey -quality 90 -strip jpeg:gray.jpg
colour -quality 90 -colorspace CMYK -strip jpeg:cmyk.jpg
"$IM" -size $SIZE xc:'#20a040' -fill '#f0e010' -draw 'rectangle 1,1 6,4' \
  -alpha set -channel A -fx 'i>=3 && i<=4 && j>=2 && j<=3 ? 0 : 1' +channel -strip transparent.gif
# Two pages: the first is what a reader shows.
colour -depth 8 -strip page1.tmp.png
"$IM" -size $SIZE xc:'#808080' -strip page2.tmp.png
"$IM" page1.tmp.png page2.tmp.png -depth 8 -compress lzw -strip pages.tif
rm -f page1.tmp.png page2.tmp.png
# Tiles, 16-bit samples and alpha.
with_alpha -depth 16 -define tiff:tile-geometry=16x16 -compress zip -strip tiled.tif
colour -depth 8 -quality 100 -strip picture.jp2
colour -depth 8 -type TrueColor -strip BMP3:rgb24.bmp
with_alpha -depth 8 -strip BMP:argb32.bmp
"$IM" -size $SIZE xc:'#102030' -fill '#c0a080' -draw 'rectangle 2,1 5,4' -type Palette \
  -compress RLE -strip BMP3:rle8.bmp

for f in *.png *.jpg *.gif *.tif *.jp2 *.bmp; do
  "$IM" "$f[0]" -depth 8 rgba:"$f.rgba"
done
"$IM" gray16.png -depth 16 -endian LSB gray:gray16.png.gray16
"$IM" rgba16.png -depth 16 -endian LSB rgba:rgba16.png.rgba64
