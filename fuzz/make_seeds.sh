#!/usr/bin/env bash
# Rebuilds the seed corpora of fuzz/corpus/ from the committed test fixtures
# and from what the program's own writers make (fuzz_seed_writer, built by the
# test build). Inputs added to a corpus by hand (those that once made a reader
# fail) are named crash-*, leak-*, timeout-* or oom-* and are kept.
#
#   fuzz/make_seeds.sh [SEED_WRITER]   (default build/test/fuzz/fuzz_seed_writer)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
writer=${1:-$root/build/test/fuzz/fuzz_seed_writer}
corpus=$here/corpus
imaging=$root/framework/imaging/testdata
core=$root/framework/core/testdata

for dir in "$corpus"/*/; do
  [ -d "$dir" ] && find "$dir" -type f ! -name 'crash-*' ! -name 'leak-*' ! -name 'timeout-*' ! -name 'oom-*' -delete
done

copy() {  # copy TARGET FILE...
  local target=$1
  shift
  mkdir -p "$corpus/$target"
  for f in "$@"; do cp "$f" "$corpus/$target/$(basename "$(dirname "$f")")_$(basename "$f")"; done
}

pictures=()
for f in "$imaging"/codecs/*; do
  case $f in *.png | *.jpg | *.gif | *.tif | *.jp2 | *.bmp) pictures+=("$f") ;; esac
done
copy codecs "${pictures[@]}"
copy image_dispatch "${pictures[@]}" "$imaging"/psd/*.psd "$imaging"/psd_written/*.psd "$imaging"/damaged/*.{bmp,jpg,ptg,psd}
copy psd_import "$root"/app/document/testdata/psd/*.psd
# Our own layered export, from the sample painting of its psd-tools test.
"$(dirname "$(dirname "$writer")")"/app/document/psd_export_sample "$corpus/psd_import/ours_sample.psd"
copy string_table "$core"/string_files/*.vsf
copy rtf "$root"/framework/text/testdata/*.rtf
copy toolbox_content "$root"/app/ui/testdata/toolbox/*.tbc
copy size_preset "$root"/app/ui/testdata/size_presets/*.tsz
copy swatch_file "$root"/app/ui/testdata/swatches/*
# Canvas presets, and pictures as the grain and pattern files the canvas
# controls load.
copy canvas_preset "$root"/app/ui/testdata/canvas_presets/*.cpr \
  "$imaging"/codecs/{gray.png,rgba.png,palette.png,photo.jpg}
copy gradient_file_check "$root"/app/document/testdata/gradient_headers/*.tgr
copy wav_sound "$root"/resources/sounds/*.wav "$root"/framework/ui/testdata/wav/*.wav
# Clipboard pictures: one byte for the form they arrive in (0 a bitmap block,
# 1 a BMP file, 2 PNG, 3 TIFF), then the picture.
mkdir -p "$corpus/clipboard_picture"
for f in "$imaging"/codecs/*.bmp; do
  { printf '\001'; cat "$f"; } >"$corpus/clipboard_picture/bmp_$(basename "$f")"
  { printf '\000'; tail -c +15 "$f"; } >"$corpus/clipboard_picture/block_$(basename "$f")"
done
for f in "$imaging"/codecs/rgba.png "$imaging"/codecs/palette.png; do
  { printf '\002'; cat "$f"; } >"$corpus/clipboard_picture/png_$(basename "$f")"
done
{ printf '\003'; cat "$imaging"/codecs/tiled.tif; } >"$corpus/clipboard_picture/tiff_tiled.tif"

# The layer section of every committed PSD file, behind one byte for its
# colour mode, and the seeds of the other readers.
"$writer" "$corpus" --font="$root"/framework/text_widgets/testdata/liberation_sans_regular.ttf \
  --flat-font="$root"/framework/text_widgets/testdata/flat_font.ttf \
  "$imaging"/psd/*.psd "$imaging"/psd_written/*.psd
# The sticker sheets that ship, behind the byte that has them read as sheet files.
mkdir -p "$corpus/sticker_sheet"
for f in "$root"/resources/"Default Resources"/Stickers/*/*.stk; do
  { printf '\000'; cat "$f"; } >"$corpus/sticker_sheet/shipped_$(basename "$f")"
done
# Resource packages as the program writes them and as strangers might.
python3 "$here"/package_seeds.py "$corpus"
# Package definitions as the package creator saves them and as strangers might.
python3 "$here"/package_definition_seeds.py "$corpus"
# The tool presets that ship, with variants of them, and collection states.
python3 "$here"/preset_seeds.py "$corpus" \
  "$(dirname "$(dirname "$writer")")/app/Resources/Default Resources/Tool Presets"
