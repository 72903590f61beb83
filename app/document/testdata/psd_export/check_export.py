"""Reads the sample painting of psd_export_sample with psd-tools and checks
what another program sees of it: the layers, their names, blend modes,
opacities, visibility and pixels, the group, the resolution and the merged
image. With --paper-off, the sample written without paper and lit: no paper
layer, the layers still their paint, and the merged image with its
transparency. Exits non-zero with the first difference."""
import sys

from psd_tools import PSDImage
from psd_tools.constants import BlendMode, ColorMode, Resource

failures = []


def check(what, got, want):
    if got != want:
        failures.append(f'{what}: {got!r}, expected {want!r}')


paper_off = sys.argv[2:] == ['--paper-off']
psd = PSDImage.open(sys.argv[1])
check('size', (psd.width, psd.height), (64, 50))
check('depth', psd.depth, 8)
check('colour mode', psd.color_mode, ColorMode.RGB)
check('channels', psd.channels, 4 if paper_off else 3)
resolution = psd.image_resources.get_data(Resource.RESOLUTION_INFO)
# 16.16 fixed point.
check('resolution', resolution.horizontal / 65536 if resolution is not None else None, 150.0)

top = list(psd)  # bottom first
if paper_off:
    top.insert(0, None)
check('top-level layers', [layer.name for layer in top if layer is not None],
      (['Paper'] if not paper_off else []) + ['Ground', 'Tinte \u00fc\u4e2d', 'Folder'])
if len(top) == 4:
    paper, ground, ink, folder = top
    check('Folder is a group', folder.is_group(), True)
    children = list(folder) if folder.is_group() else []
    check('group members', [layer.name for layer in children], ['Glow', 'Off'])
    expected = [] if paper_off else [(paper, BlendMode.NORMAL, 255, True)]
    expected += [
        (ground, BlendMode.NORMAL, 255, True),
        (ink, BlendMode.MULTIPLY, 153, True),
        (folder, BlendMode.PASS_THROUGH, 255, True),
    ]
    if len(children) == 2:
        glow, off = children
        expected += [(glow, BlendMode.SCREEN, 128, True), (off, BlendMode.NORMAL, 255, False)]
    for layer, blend, opacity, visible in expected:
        check(f'{layer.name} blend mode', layer.blend_mode, blend)
        check(f'{layer.name} opacity', layer.opacity, opacity)
        check(f'{layer.name} visible', layer.visible, visible)

    def pixel(layer, x, y):
        check(f'{layer.name} bounds', layer.bbox, (0, 0, 64, 50))
        values = layer.numpy()
        return tuple(int(round(float(v) * 255)) for v in values[y, x])

    if not paper_off:
        check('paper pixel', pixel(paper, 30, 20), (240, 232, 216, 255))
    check('ground pixel', pixel(ground, 5, 40), (20, 180, 60, 255))
    check('ground clear pixel', pixel(ground, 5, 5)[3], 0)
    check('ink pixel', pixel(ink, 20, 10), (30, 60, 220, 255))
    check('ink half-clear pixel', pixel(ink, 45, 35), (16, 32, 48, 128))
    if len(children) == 2:
        check('glow pixel', pixel(glow, 40, 20), (250, 240, 120, 255))
        check('hidden pixel', pixel(off, 5, 5), (10, 10, 10, 255))

merged = psd.topil()
if paper_off:
    # Lit, the ground's colour is not its paint's; where nothing is painted
    # the merged image is clear, where the ground lies opaque.
    check('merged image', (merged.size, merged.mode), ((64, 50), 'RGBA'))
    check('merged clear pixel', merged.getpixel((5, 5))[3], 0)
    check('merged ground pixel', merged.getpixel((5, 45))[3], 255)
else:
    check('merged image', (merged.size, merged.mode), ((64, 50), 'RGB'))
    check('merged ground pixel', merged.getpixel((5, 45)), (20, 180, 60))

if failures:
    print('\n'.join(failures))
    sys.exit(1)
print('psd-tools reads the export as written')
