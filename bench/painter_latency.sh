#!/usr/bin/env bash
# The painter's latency on the running programs, each on a private Xvfb
# screen of its own: Tintora's oil brush, watercolour and airbrush at 60 px
# and its oil brush with the layer pane open, and MyPaint's oil brush
# ("tanda/oil-03-paint"), plain round brush ("classic/brush"), watercolour
# ("tanda/watercolor-02-paint") and airbrush ("deevad/airbrush") with their
# radius fixed at 30 px, on a 4000x3000 white
# painting opened from the command line, each at its first start with a
# fresh home; bench/painter_latency.py drags and measures. Not a test: run it
# by hand after `make bench` (MyPaint comes from the bench section of
# tools/debian-packages.txt).
#
#   bench/painter_latency.sh [PROGRAM]    # default build/bench/app/tintora
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
program=${1:-$root/build/bench/app/tintora}
[ -x "$program" ] || { echo "painter_latency: $program is not built (make bench)" >&2; exit 1; }
command -v mypaint >/dev/null || { echo "painter_latency: mypaint is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's python: numpy and PIL come with python3-psd-tools.
python=/usr/bin/python3
"$python" -c "from PIL import Image; Image.new('RGB', (4000, 3000), 'white').save('$work/white.png')"

# Tintora: the oil brush is the tool of a first start, at half size (49 px);
# ] adds a tenth and Shift+] a hundredth of the size range: 0.62 is 60 px.
# Ctrl+0 shows the painting at 100%. W and A (the first start's keys) choose
# the watercolour and the airbrush first, each from its own half size; F7
# opens the layer pane over the canvas's right part before the drag, which
# then runs 150 rows below the middle, under the pane (a pane the stroke's
# watched rows crossed would read as paint as it fades).
# The brush outline is drawn into the window at the brush's edge, where the
# paint's edge lies too, so that the drag would time the outline, not the
# paint: F9, "Use Precise Cursors" in the user's shortcuts (the shipped ones
# with that line added), shows the small precise cursor instead. MyPaint's
# pointer is the window system's and never reads back.
sized="F9 bracketright Shift_L+bracketright Shift_L+bracketright Control_L+0"
shortcuts=$(dirname "$program")/Resources/Languages/EN/defaultshortcuts.sck
[ -f "$shortcuts" ] || { echo "painter_latency: $shortcuts is missing" >&2; exit 1; }
tintora_with() {
  local name=$1 keys=$2 home=$work/tintora-$3 offset=${4:-0}
  local user="$home/data/Vantrel Design/Tintora"
  mkdir -p "$user"
  { cat "$shortcuts"; printf 'Use Precise Cursors:\tKey=F9, Ctrl=Off, Shift=Off, Alt=Off, \r\n' | iconv -f UTF-8 -t UTF-16LE; } \
    > "$user/currentshortcuts.sck"
  HOME=$home XDG_DATA_HOME=$home/data TINTORA_LATENCY_KEYS="$keys" PAINTER_LATENCY_ROW_OFFSET=$offset \
    XVFB_SCREEN=1600x1200x24 "$root/tools/with_xvfb.sh" \
    "$python" "$here/painter_latency.py" "$name" "$program" "$work/white.png"
}
tintora_with Tintora "$sized" oil
tintora_with "Tintora (watercolour)" "w $sized" watercolour
tintora_with "Tintora (airbrush)" "a $sized" airbrush
tintora_with "Tintora (layer pane open)" "$sized F7" layers 150

# MyPaint: one of its own brushes made the brush it starts with, 60 px
# across whatever the pressure; its view starts at 100%. Its oil brush is
# the one beside ours; its plain round brush shows what its drawing costs
# without the oil's smudging.
mypaint_with() {
  local brush=$1 home=$work/mypaint-${1//\//-}
  mkdir -p "$home/config/mypaint" "$home/data/mypaint/brushes"
  "$python" - "$home" "$brush" <<'PY'
import json, math, sys
home, name = sys.argv[1], sys.argv[2]
with open(f'/usr/share/mypaint-data/1.0/brushes/{name}.myb') as f:
    brush = json.load(f)
brush['settings']['radius_logarithmic'] = {'base_value': math.log(30.0), 'inputs': {}}
brush['parent_brush_name'] = ''
with open(f'{home}/data/mypaint/brushes/latency60.myb', 'w') as f:
    json.dump(brush, f)
with open(f'{home}/config/mypaint/settings.json', 'w') as f:
    json.dump({'brushmanager.selected_brush': 'latency60'}, f)
PY
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 TINTORA_LATENCY_KEYS= \
    XVFB_SCREEN=1600x1200x24 "$root/tools/with_xvfb.sh" \
    "$python" "$here/painter_latency.py" "MyPaint ($brush)" mypaint "$work/white.png"
}
mypaint_with tanda/oil-03-paint
mypaint_with classic/brush
mypaint_with tanda/watercolor-02-paint
mypaint_with deevad/airbrush
