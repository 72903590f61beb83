#!/usr/bin/env python3
"""Draws the program's own interface images of scale 1 as PNG files.

Run it from anywhere: it writes the PNG files next to itself. The build never
runs it; the PNG files it made are committed beside it.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), 8 bits each."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def backdrop_tile(x, y):
    # A quiet woven pattern: two diagonal threads over the base blue-grey.
    base = 48 + (6 if (x + y) % 8 < 4 else 0) + (4 if (x - y) % 8 < 2 else 0)
    return (base, base, clamp(base * 1.6), 255)


def arrow_cursor(x, y):
    # A plain arrow with its tip at (1, 1): white with a black rim.
    def inside(px, py, grow):
        if px < 1 - grow or py < 1 - grow:
            return False
        if py <= 11 + grow and px - 1 <= (py - 1) * 0.62 + grow:
            return True
        return 3 - grow <= px <= 5 + grow and 9 - grow <= py <= 14 + grow and px - 1 <= (py - 1) * 0.62 + grow
    if inside(x, y, 0):
        return (255, 255, 255, 255)
    if inside(x, y, 1):
        return (0, 0, 0, 255)
    return (0, 0, 0, 0)


def cross_cursor(x, y):
    # A cross-hair centred on (7, 7) with an open middle.
    d = max(abs(x - 7), abs(y - 7))
    on_line = (x == 7 or y == 7) and d >= 2
    near_line = (abs(x - 7) <= 1 or abs(y - 7) <= 1) and d >= 1
    if on_line:
        return (255, 255, 255, 255)
    if near_line:
        return (0, 0, 0, 160)
    return (0, 0, 0, 0)


def panel(x, y, w=64, h=40, r=8):
    # A rounded panel with a soft top light; antialiased corners.
    cx = min(max(x + 0.5, r), w - r)
    cy = min(max(y + 0.5, r), h - r)
    dist = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    alpha = clamp((r - dist + 0.5) * 255)
    shade = 90 + 40 * (1 - y / h)
    return (clamp(shade), clamp(shade), clamp(shade + 20), alpha)


def button(hot):
    def pixel(x, y, size=24):
        c = (size - 1) / 2
        dist = math.hypot(x - c, y - c)
        alpha = clamp((11.5 - dist) * 255)
        level = (150 if hot else 110) + 50 * (1 - y / size)
        return (clamp(level * 0.8), clamp(level), clamp(level * 0.6 if hot else level), alpha)
    return pixel


def ring(x, y, size=32):
    # An opaque ring whose hole lets the background through.
    c = (size - 1) / 2
    dist = math.hypot(x - c, y - c)
    outer = clamp((15.5 - dist) * 255)
    inner = clamp((dist - 9.5) * 255)
    return (230, 200, 90, min(outer, inner))


def mask(level):
    """A pixel of an 8-bit mask picture: the reader takes the grey level."""
    v = clamp(level)
    return (v, v, v, 255)


def spray_pip_value(x, y, size=16):
    # A disc of full alpha, its edge antialiased; the panel paints its colour.
    c = (size - 1) / 2
    a = clamp((size / 2 - 0.5 - math.hypot(x - c, y - c)) * 255)
    return (255, 255, 255, a)


def spray_pip_mask(x, y, size=16):
    # The pie's shading: full towards the top left, darker at the rim.
    c = (size - 1) / 2
    d = math.hypot(x - c, y - c) / (size / 2)
    light = 1.0 - 0.25 * d * d - 0.1 * ((x + y) / (2 * size))
    return mask(255 * max(0.0, light))


def toggle_knob(on):
    # Off: a ring; on: a disc. Antialiased over 16 x 16.
    def pixel(x, y, size=16):
        c = (size - 1) / 2
        dist = math.hypot(x - c, y - c)
        outer = clamp((7.0 - dist) * 255)
        if on:
            return mask(outer)
        inner = clamp((dist - 4.5) * 255)
        return mask(min(outer, inner))
    return pixel


def arrow(pointing_up):
    # A small solid triangle, 9 x 6, for the scroll bar's arrows and menu buttons.
    def pixel(x, y, w=9, h=6):
        row = (h - 1 - y) if pointing_up else y
        half = (w - 1) / 2 * (1 - row / h)
        return mask(255 if abs(x - (w - 1) / 2) <= half + 0.01 else 0)
    return pixel


def plus_mark(x, y, size=12):
    # The add-swatch cell's mark: a plus of two bars three pixels thick.
    middle = abs(x - (size - 1) / 2) <= 1.0 or abs(y - (size - 1) / 2) <= 1.0
    inside = 1 <= x <= size - 2 and 1 <= y <= size - 2
    return mask(255 if middle and inside else 0)


def guide_mark(horizontal, vertical):
    # The guide buttons' marks: the guide lines a press drags out, two
    # pixels thick across 12 x 12.
    def pixel(x, y, size=12):
        across = horizontal and abs(y - (size - 1) / 2) <= 1.0
        down = vertical and abs(x - (size - 1) / 2) <= 1.0
        return mask(255 if across or down else 0)
    return pixel


def seg_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    if dx == 0 and dy == 0:
        return math.hypot(px - ax, py - ay)
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def stroked(segments, half, size):
    # Antialiased lines of the given half width through the pixel centres.
    def pixel(x, y):
        d = min(seg_distance(x, y, *s) for s in segments)
        return mask((half + 0.5 - d) * 255)
    return pixel


def pane_icon(kind, size=10):
    # The icons of a pane's title bar, 10 x 10: close, options, the
    # collapse button's unfolded and folded states, pin; and the grip.
    m = size - 1.5
    if kind == "close":
        return stroked([(1.5, 1.5, m, m), (1.5, m, m, 1.5)], 0.75, size)
    if kind == "options":
        return stroked([(1.0, 2.0, size - 2.0, 2.0), (1.0, 5.0, size - 2.0, 5.0), (1.0, 8.0, size - 2.0, 8.0)],
                       0.6, size)
    if kind == "grip":
        return stroked([(8.0, 1.5, 1.5, 8.0), (8.0, 4.5, 4.5, 8.0), (8.0, 7.5, 7.5, 8.0)], 0.5, size)
    if kind == "pin":
        return stroked([(4.5, 1.0, 4.5, 5.5), (1.5, 5.5, 7.5, 5.5), (4.5, 5.5, 4.5, 9.0)], 0.7, size)

    def triangle(x, y):
        # Unfolded: pointing down; folded: pointing right.
        u, v = (x, y) if kind == "expanded" else (y, x)
        half = 4.0 * (1 - (v - 2.5) / 5.0)
        inside = 2.5 <= v <= 7.5 and abs(u - 4.5) <= half
        return mask(255 if inside else 0)
    return triangle


def playback_icon(kind, size=22):
    # The playback controls' play / pause button, 22 x 22: a triangle
    # pointing right, or two upright bars.
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if kind in ("record", "record_ring"):
            # The record button's dot (radius 6), or while paused its ring,
            # antialiased by 4 x 4 samples.
            inside = 0
            for sy in range(4):
                for sx in range(4):
                    d = math.hypot(x + (sx + 0.5) / 4 - 11.0, y + (sy + 0.5) / 4 - 11.0)
                    if d <= 6.0 and (kind == "record" or d >= 3.5):
                        inside += 1
            return mask(inside * 255 // 16)
        if kind == "pause":
            bar = 5.5 <= py <= 16.5 and (6.0 <= px <= 9.5 or 12.5 <= px <= 16.0)
            return mask(255 if bar else 0)
        # Antialiased by 4 x 4 samples over the triangle (7, 5) (7, 17) (17, 11).
        inside = 0
        for sy in range(4):
            for sx in range(4):
                qx, qy = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                if qx >= 7.0 and abs(qy - 11.0) <= (17.0 - qx) * 0.6:
                    inside += 1
        return mask(inside * 255 // 16)
    return pixel


# The note bubble's tail, 24 x 24, in its eight pictures: by the side of the
# bubble it stands on and the way it leans, its tip in a corner (the point
# on the painting), its base along the bubble's edge.
BUBBLE_TAILS = [
    ((0, 24), (24, 16), (24, 2)),   # 0 left side, leaning down
    ((0, 0), (24, 8), (24, 22)),    # 1 left side, leaning up
    ((0, 0), (8, 24), (22, 24)),    # 2 top, leaning left
    ((24, 0), (16, 24), (2, 24)),   # 3 top, leaning right
    ((24, 24), (0, 16), (0, 2)),    # 4 right side, leaning down
    ((24, 0), (0, 8), (0, 22)),     # 5 right side, leaning up
    ((0, 24), (8, 0), (22, 0)),     # 6 bottom, leaning left
    ((24, 24), (16, 0), (2, 0)),    # 7 bottom, leaning right
]


def bubble_tail(corners):
    (ax, ay), (bx, by), (cx, cy) = corners

    def side(px, py, x0, y0, x1, y1):
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)

    def pixel(x, y):
        inside = 0
        for sy in range(4):
            for sx in range(4):
                qx, qy = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                d1 = side(qx, qy, ax, ay, bx, by)
                d2 = side(qx, qy, bx, by, cx, cy)
                d3 = side(qx, qy, cx, cy, ax, ay)
                if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
                    inside += 1
        return mask(inside * 255 // 16)
    return pixel


def clone_marker(x, y, size=24):
    # The clone source's marker: a thin light ring with a dark rim and a
    # cross at its centre, readable over any paint.
    c = (size - 1) / 2
    dist = math.hypot(x - c, y - c)
    ring = min(clamp((11.0 - dist) * 255), clamp((dist - 8.0) * 255))
    cross = 255 if (abs(x - c) < 1.0 or abs(y - c) < 1.0) and dist < 6.0 else 0
    light = ring if ring > 0 else cross
    if light > 0:
        return (250, 250, 250, light)
    rim = min(clamp((12.0 - dist) * 255), clamp((dist - 7.0) * 255))
    return (20, 20, 20, rim // 2)


def handle(w, h):
    # A white box with a dark rim: the overlay's corner and edge handles.
    def pixel(x, y):
        if x == 0 or y == 0 or x == w - 1 or y == h - 1:
            return (20, 20, 24, 255)
        return (245, 245, 245, 255)
    return pixel


def stencil_pin(x, y, w=24, h=48):
    # The stencil's pin: a round red head with a light on its upper left and
    # a thin steel needle whose tip, 4 pixels in and 44 down, marks the
    # point the stencil turns about.
    hx, hy, hr = 14.5, 9.5, 7.5
    tx, ty = 4.5, 44.5
    dist = math.hypot(x + 0.5 - hx, y + 0.5 - hy)
    head = clamp((hr - dist) * 255)
    if head > 0:
        shade = 1.0 - 0.45 * min(1.0, math.hypot(x + 0.5 - (hx - 3), y + 0.5 - (hy - 3)) / hr)
        return (clamp(215 * shade + 40), clamp(40 * shade), clamp(40 * shade), head)
    # The needle from the tip to the head's lower left.
    ax, ay = hx - 4.0, hy + 5.0
    d = seg_distance(x + 0.5, y + 0.5, tx, ty, ax, ay)
    needle = clamp((1.1 - d) * 255)
    if needle > 0:
        return (150, 155, 165, needle)
    return (0, 0, 0, 0)


def ruler_end_cap(x, y, w=40, h=8):
    # The steel cap across a ruler's end: a rounded bar, light along its
    # upper edge and darker below, with a dark rim; laid along each short
    # end of the ruler.
    r = h / 2.0
    px, py = x + 0.5, y + 0.5
    cx = min(max(px, r), w - r)
    d = math.hypot(px - cx, py - r)
    inside = clamp((r - d) * 255)
    if inside == 0:
        return (0, 0, 0, 0)
    if d > r - 1.2:
        return (60, 62, 68, inside)
    shade = 1.0 - py / h
    grey = 120 + 110 * shade
    return (clamp(grey), clamp(grey + 2), clamp(grey + 8), inside)


def notice_icon(kind):
    # 24 x 24 glyphs on a round plate: an eye struck through (hidden), a bar
    # (blocked), a brush struck through (tool), a hand (stop), a padlock.
    def pixel(x, y, size=24):
        c = (size - 1) / 2
        dist = math.hypot(x - c, y - c)
        plate = clamp((11.5 - dist) * 255)
        if plate == 0:
            return (0, 0, 0, 0)
        mark = False
        if kind == "hidden":
            mark = abs(math.hypot((x - c) / 1.6, y - c) - 4.5) < 1.2 or abs((x - c) - (y - c)) < 1.2 and dist < 9
        elif kind == "blocked":
            mark = abs(y - c) < 2 and abs(x - c) < 7
        elif kind == "tool":
            mark = abs((x - c) + (y - c)) < 1.5 and dist < 8 or abs((x - c) - (y - c)) < 1.2 and dist < 9
        elif kind == "stop":
            mark = abs(x - c) < 1.5 and -7 < y - c < 3 or abs(x - c) < 1.5 and 4.5 < y - c < 7
        else:
            mark = -1 < y - c < 7 and abs(x - c) < 6 or abs(math.hypot(x - c, y - c + 1) - 4) < 1.2 and y - c < -1
        if mark:
            return (255, 255, 255, plate)
        return (190, 60, 50, plate)
    return pixel


def walk_sprite(x, y, w=16, h=24):
    # A footprint: the sole and four toes.
    sole = ((x - 8) / 5.0) ** 2 + ((y - 15) / 8.0) ** 2 <= 1.0
    toes = any(math.hypot(x - tx, y - 4) < 1.8 for tx in (4, 7, 10, 13))
    return (255, 255, 255, 255 if sole or toes else 0)


def walk_colours(hue):
    # A soft vertical ramp the footprint is tinted through.
    def pixel(x, y, w=16, h=24):
        t = y / (h - 1)
        r = 0.5 + 0.5 * math.cos(2 * math.pi * (hue + 0.0))
        g = 0.5 + 0.5 * math.cos(2 * math.pi * (hue + 1 / 3))
        b = 0.5 + 0.5 * math.cos(2 * math.pi * (hue + 2 / 3))
        return (clamp(255 * r * (1 - 0.3 * t)), clamp(255 * g * (1 - 0.3 * t)), clamp(255 * b * (1 - 0.3 * t)),
                clamp(96 + 96 * t))
    return pixel


# ---- the tools' pictures: each tool drawn as the tool a painter knows, lit
# from the top left, with a dark rim that keeps it apart from a light or a
# dark background (the cursors' rule, in colour). Drawn at twice the size
# with antialiased edges, then each 2 x 2 block averaged; the tool cursors'
# badges average 4 x 4 blocks of the same drawing.

PICTURE_SCALE = 2
INK = (28, 26, 34)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def lit(colour, amount):
    """The colour lightened toward white (amount > 0) or darkened toward black."""
    target = (255, 255, 255) if amount > 0 else (0, 0, 0)
    return mix(colour[:3], target, min(1.0, abs(amount)))


def opaque(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def sd_polygon(px, py, pts):
    # The exact distance to a simple polygon, negative inside.
    d = 1e9
    inside = False
    for i in range(len(pts)):
        ax, ay = pts[i]
        bx, by = pts[i - 1]
        d = min(d, sd_segment(px, py, ax, ay, bx, by, 0.0))
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_ellipse(px, py, cx, cy, rx, ry):
    # Close to the distance near the edge, which is all the antialiasing needs.
    return (math.hypot((px - cx) / rx, (py - cy) / ry) - 1.0) * min(rx, ry)


def sd_rounded_box(px, py, x0, y0, x1, y1, r=0.0):
    # A rectangle with corners rounded by r.
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def union_of(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def inside_of(shape, limit):
    """The part of the shape inside the limit."""
    return lambda x, y: max(shape(x, y), limit(x, y))


def without(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


class Axis:
    """A tool lying along the line from its tip to its end: s runs along it
    from the tip, t across it (positive on the lower-right side of a tool
    lying from the lower left to the upper right)."""

    def __init__(self, tip, end):
        self.tx, self.ty = tip
        self.length = math.hypot(end[0] - tip[0], end[1] - tip[1])
        self.ux, self.uy = (end[0] - tip[0]) / self.length, (end[1] - tip[1]) / self.length

    def local(self, x, y):
        dx, dy = x - self.tx, y - self.ty
        return dx * self.ux + dy * self.uy, -dx * self.uy + dy * self.ux

    def point(self, s, t=0.0):
        return self.tx + s * self.ux - t * self.uy, self.ty + s * self.uy + t * self.ux

    def poly(self, pts):
        world = [self.point(s, t) for s, t in pts]
        return lambda x, y: sd_polygon(x, y, world)

    def band(self, s0, w0, s1, w1, r=0.0):
        """From s0 (half width w0) to s1 (half width w1), corners rounded by r."""
        shape = self.poly([(s0 + r, -w0 + r), (s1 - r, -w1 + r), (s1 - r, w1 - r), (s0 + r, w0 - r)])
        return lambda x, y: shape(x, y) - r

    def line(self, s0, s1, half, t=0.0, t1=None):
        a, b = self.point(s0, t), self.point(s1, t if t1 is None else t1)
        return lambda x, y: sd_segment(x, y, a[0], a[1], b[0], b[1], half)

    def round_paint(self, colour, w, t0=0.0, shine=0.35):
        """A round part: lit on its upper-left side, a highlight along it."""
        def paint(x, y):
            k = max(-1.0, min(1.0, (self.local(x, y)[1] - t0) / w))
            shade = -0.38 * k - 0.12 * k * k + shine * math.exp(-((k + 0.45) / 0.22) ** 2)
            return opaque(lit(colour, shade), colour[3] if len(colour) > 3 else 255)
        return paint

    def flat_paint(self, colour, slope_t, slope_s=0.0, base=0.0):
        """A flat part that lightens toward its upper-left edge."""
        def paint(x, y):
            s, t = self.local(x, y)
            return opaque(lit(colour, base - slope_t * t - slope_s * s))
        return paint


def gloss(colour, cx, cy, r, shine=0.55):
    """A round wet part: darker toward the lower right, a highlight up left."""
    def paint(x, y):
        dx, dy = (x - cx) / r, (y - cy) / r
        shade = -0.3 * (dx + dy) + shine * math.exp(-((dx + 0.38) ** 2 + (dy + 0.42) ** 2) / 0.05)
        return opaque(lit(colour, shade), colour[3] if len(colour) > 3 else 255)
    return paint


def across(colour, c, half, horizontal, shine=0.35):
    """A round part lying along x (horizontal) or y, its middle at c."""
    def paint(x, y):
        k = max(-1.0, min(1.0, ((y if horizontal else x) - c) / half))
        shade = -0.38 * k - 0.12 * k * k + shine * math.exp(-((k + 0.45) / 0.22) ** 2)
        return opaque(lit(colour, shade))
    return paint


class Picture:
    """Premultiplied colour at PICTURE_SCALE times the size."""

    def __init__(self, size=32):
        self.size = size
        self.n = size * PICTURE_SCALE
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.n * self.n)]

    def fill(self, shape, paint, grow=0.0):
        s = PICTURE_SCALE
        solid = None if callable(paint) else paint
        for j in range(self.n):
            y = (j + 0.5) / s
            for i in range(self.n):
                x = (i + 0.5) / s
                cover = 0.5 - (shape(x, y) - grow) * s
                if cover <= 0.0:
                    continue
                c = solid if solid is not None else paint(x, y)
                a = (c[3] if len(c) > 3 else 255) / 255.0 * min(1.0, cover)
                if a <= 0.0:
                    continue
                p = self.px[j * self.n + i]
                keep = 1.0 - a
                for k in range(3):
                    p[k] = c[k] / 255.0 * a + p[k] * keep
                p[3] = a + p[3] * keep

    def rim(self, shape, width=1.0, alpha=235):
        """The dark edge all round: the shape grown by the width, under the parts."""
        self.fill(shape, INK + (alpha,), grow=width)

    def reduced(self, factor):
        """Each factor x factor block averaged: straight 8-bit RGBA rows of a
        picture PICTURE_SCALE / factor times the size."""
        out = self.n // factor
        rows = []
        for y in range(out):
            row = []
            for x in range(out):
                acc = [0.0, 0.0, 0.0, 0.0]
                for j in range(factor):
                    for i in range(factor):
                        p = self.px[(y * factor + j) * self.n + x * factor + i]
                        for k in range(4):
                            acc[k] += p[k]
                if acc[3] <= 0.0:
                    row.append((0, 0, 0, 0))
                    continue
                row.append(tuple(clamp(acc[k] / acc[3] * 255) for k in range(3)) +
                           (clamp(acc[3] / (factor * factor) * 255),))
            rows.append(row)
        return rows


# The painters' materials.
WOOD = (198, 134, 76)
LACQUER_RED = (184, 44, 44)
LACQUER_BLACK = (52, 50, 58)
LACQUER_GREEN = (36, 124, 78)
RUBBER_RED = (206, 54, 46)
STEEL = (192, 198, 210)
BRASS = (218, 170, 64)
BRISTLE = (238, 218, 172)
SABLE = (128, 84, 50)
CADMIUM = (222, 52, 40)
ULTRAMARINE = (46, 92, 214)
WATER = (74, 156, 238)
MAGENTA = (212, 64, 150)


def draw_oil(p):
    # A flat brush, its bristles laden with thick red paint.
    a = Axis((6.5, 25.5), (29.5, 2.5))
    handle = a.band(15.5, 2.4, a.length, 1.7, 0.8)
    ferrule = a.band(9.0, 4.4, 16.0, 2.6, 0.4)
    bristles = a.band(0.6, 4.6, 9.5, 4.3, 0.6)
    load = a.band(0.0, 5.0, 4.0, 4.7, 1.4)
    blob = lambda x, y: sd_ellipse(x, y, *a.point(0.8, 3.0), 2.4, 2.4)
    p.rim(union_of(handle, ferrule, bristles, load, blob))
    p.fill(handle, a.round_paint(LACQUER_RED, 2.1))
    p.fill(bristles, a.round_paint(BRISTLE, 4.5, shine=0.2))
    for t in (-2.5, -0.8, 0.8, 2.5):
        p.fill(a.line(4.0, 9.0, 0.2, t), opaque(lit(BRISTLE, -0.35), 190))
    p.fill(ferrule, a.round_paint(STEEL, 3.5))
    p.fill(a.band(12.2, 3.8, 12.9, 3.6), opaque(lit(STEEL, -0.4)))
    p.fill(union_of(load, blob), gloss(CADMIUM, *a.point(1.5, 0.5), 5.0))


def draw_watercolour(p):
    # A round brush with a pointed tip wet with blue, and a drop of water.
    a = Axis((4.5, 27.5), (29.5, 2.5))
    handle = a.band(15.0, 1.7, a.length, 1.2, 0.6)
    ferrule = a.band(10.5, 2.5, 15.5, 1.9, 0.3)

    def belly(x, y):
        # A teardrop: widest behind the middle, pointed at the tip.
        s, t = a.local(x, y)
        if s < 0.0:
            return math.hypot(s, t)
        half = 3.1 * math.sin(min(1.0, s / 11.0) * math.pi * 0.62) ** 0.8
        return max(abs(t) - half, s - 11.0)
    drop = lambda x, y: sd_drop(x, y, 24.0, 23.0, 4.4)
    p.rim(union_of(handle, ferrule, belly, drop))
    p.fill(handle, a.round_paint(LACQUER_BLACK, 1.5, shine=0.45))
    p.fill(ferrule, a.round_paint(BRASS, 2.2))
    p.fill(belly, a.round_paint(SABLE, 2.6, shine=0.25))
    p.fill(inside_of(belly, lambda x, y: a.local(x, y)[0] - 4.8), a.round_paint(ULTRAMARINE, 2.2, shine=0.45))
    p.fill(drop, gloss(WATER, 23.2, 23.4, 4.4, shine=0.7))


def sd_drop(px, py, cx, cy, r):
    # A drop of water: round below, pointed above.
    cone = sd_polygon(px, py, [(cx, cy - r * 2.1), (cx + r * 0.87, cy - r * 0.5), (cx - r * 0.87, cy - r * 0.5)])
    return min(sd_circle(px, py, cx, cy, r), cone)


def draw_knife(p):
    # A painting knife: the long bright trowel of a blade with a smear of
    # paint, the cranked neck, a wooden handle.
    a = Axis((3.0, 29.0), (30.0, 2.0))
    blade = a.poly([(0.0, 0.6), (10.5, -3.4), (13.2, -2.6), (13.8, 0.6), (12.4, 3.6), (10.5, 3.9)])
    neck = union_of(a.line(12.5, 16.0, 0.75, 1.0, 0.0), a.line(16.0, 19.0, 0.75, 0.0))
    collar = a.band(18.3, 1.5, 20.8, 2.1, 0.3)
    handle = a.band(20.3, 2.2, a.length, 2.5, 1.0)
    p.rim(union_of(blade, neck, handle, collar))
    p.fill(neck, a.round_paint(STEEL, 0.8))
    p.fill(blade, a.flat_paint(STEEL, 0.1, 0.02, 0.5))
    p.fill(a.line(1.5, 12.0, 0.3, 0.3, -0.6), (255, 255, 255, 200))
    p.fill(a.poly([(1.2, 1.0), (5.5, -1.0), (7.5, 0.6), (6.8, 3.0), (3.0, 2.6)]), gloss(ULTRAMARINE, *a.point(4.5, 1.0), 3.5))
    p.fill(collar, a.round_paint(BRASS, 2.0))
    p.fill(handle, a.round_paint(WOOD, 2.4))


def draw_airbrush(p):
    # An airbrush: the slim chrome body with its paint cup and trigger on
    # top, the brass air valve beneath, and the soft cloud of fine
    # dots it blows out.
    a = Axis((10.5, 21.5), (30.5, 3.5))
    body = a.band(3.2, 2.5, 21.0, 2.5, 1.1)
    nozzle = a.band(0.0, 0.6, 3.8, 2.0, 0.2)
    cup = union_of(a.poly([(6.8, -1.8), (6.0, -8.2), (12.6, -8.2), (11.8, -1.8)]),
                   lambda x, y: sd_ellipse(*a.local(x, y), 9.3, -8.2, 3.4, 1.3))
    trigger = a.line(14.8, 15.2, 1.0, -2.2, -4.8)
    tail = a.band(20.5, 1.8, a.length, 1.3, 0.5)
    valve = a.poly([(16.6, 2.0), (16.6, 5.2), (19.4, 5.2), (19.4, 2.0)])
    p.rim(union_of(body, nozzle, cup, trigger, tail, valve))
    p.fill(valve, a.round_paint(BRASS, 1.4, t0=3.6))
    p.fill(tail, a.round_paint(lit(STEEL, -0.25), 1.6))
    p.fill(body, a.round_paint(lit(STEEL, -0.1), 2.5, shine=0.6))
    p.fill(a.band(13.0, 2.5, 13.8, 2.5), opaque(lit(STEEL, -0.5)))
    p.fill(nozzle, a.round_paint(STEEL, 1.6))
    p.fill(trigger, (52, 52, 62, 255))
    p.fill(cup, lambda x, y: opaque(lit(STEEL, 0.25 - 0.08 * (a.local(x, y)[0] - 9.3))))
    p.fill(lambda x, y: sd_ellipse(*a.local(x, y), 9.3, -8.2, 2.7, 0.85), opaque(MAGENTA))
    # The cloud: fine dots, thickest in its middle, thinning out to its rim.
    cx0, cy0, reach = 5.8, 26.2, 5.6
    p.fill(lambda x, y: sd_circle(x, y, cx0, cy0, reach),
           lambda x, y: opaque(MAGENTA, int(170 * max(0.0, 1.0 - math.hypot(x - cx0, y - cy0) / reach) ** 1.6)))
    for i in range(40):
        # A low-discrepancy spread over the disc.
        u = (0.5 + i * 0.7548777) % 1.0
        v = (0.5 + i * 0.5698403) % 1.0
        dist = reach * math.sqrt(u)
        ang = v * 2 * math.pi
        cx, cy = cx0 + math.cos(ang) * dist, cy0 + math.sin(ang) * dist
        p.fill(lambda x, y, cx=cx, cy=cy, r=0.45 + 0.3 * (1 - u): sd_circle(x, y, cx, cy, r),
               opaque(MAGENTA, int(240 - 140 * u)))


def draw_ink_pen(p):
    # A dip pen: its nib with the slit and the breather hole, black ink at
    # the point, in a green holder.
    a = Axis((4.0, 28.0), (29.5, 2.5))
    nib = a.poly([(0.0, 0.0), (6.0, -3.4), (11.5, -4.4), (13.5, -3.2), (13.5, 3.2), (11.5, 4.4), (6.0, 3.4)])
    grip = a.band(13.0, 3.3, 18.5, 3.0, 0.8)
    holder = a.band(18.0, 2.6, a.length, 2.0, 0.9)
    p.rim(union_of(nib, holder, grip))
    p.fill(nib, a.flat_paint(BRASS, 0.09, 0.0, 0.2))
    p.fill(a.poly([(0.0, 0.0), (4.2, -2.3), (4.2, 2.3)]), (20, 20, 26, 255))
    p.fill(a.line(0.5, 7.6, 0.35), opaque(INK))
    p.fill(lambda x, y: sd_circle(x, y, *a.point(8.3), 1.0), opaque(INK))
    p.fill(holder, a.round_paint(LACQUER_GREEN, 2.3, shine=0.5))
    p.fill(grip, a.round_paint(lit(LACQUER_GREEN, -0.35), 3.1, shine=0.3))


def draw_pencil(p):
    # A yellow pencil: sharpened wood, the graphite point, a pink eraser end.
    a = Axis((3.5, 28.5), (29.0, 3.0))
    body = a.band(9.5, 3.4, 28.8, 3.4)
    wood = a.band(2.6, 1.0, 10.0, 3.4)
    lead = a.band(0.0, 0.15, 3.2, 1.2, 0.1)
    band = a.band(28.5, 3.5, 31.5, 3.5, 0.2)
    rubber = a.band(31.0, 3.2, a.length + 0.8, 3.0, 1.2)
    p.rim(union_of(body, wood, lead, band, rubber))
    p.fill(rubber, a.round_paint((240, 128, 148), 3.2))
    p.fill(band, a.round_paint(STEEL, 3.4))
    p.fill(a.band(29.7, 3.5, 30.3, 3.5), opaque(lit(STEEL, -0.4)))

    def faces(x, y):
        # Three faces of the hexagon: light, middle, shaded.
        t = a.local(x, y)[1]
        yellow = (250, 198, 36)
        return opaque(lit(yellow, 0.35 if t < -1.15 else (0.0 if t < 1.15 else -0.22)))
    p.fill(body, faces)
    p.fill(wood, a.round_paint((238, 198, 142), 2.6, shine=0.15))
    p.fill(lead, (62, 62, 70, 255))


def draw_roller(p):
    # A paint roller: the sleeve wet with blue, its bent frame and the grip.
    sleeve = lambda x, y: sd_rounded_box(x, y, 2.0, 3.5, 24.5, 13.5, 2.4)
    frame = union_of(lambda x, y: sd_segment(x, y, 24.0, 8.5, 28.0, 8.5, 0.9),
                     lambda x, y: sd_segment(x, y, 28.0, 8.5, 28.0, 16.5, 0.9),
                     lambda x, y: sd_segment(x, y, 28.0, 16.5, 19.5, 18.5, 0.9),
                     lambda x, y: sd_segment(x, y, 19.5, 18.5, 19.5, 21.0, 0.9))
    grip = lambda x, y: sd_segment(x, y, 19.5, 21.5, 19.5, 28.5, 2.4)
    p.rim(union_of(sleeve, frame, grip))
    p.fill(frame, (182, 186, 196, 255))
    p.fill(grip, across(LACQUER_RED, 19.5, 2.4, False))
    p.fill(sleeve, across(ULTRAMARINE, 8.5, 5.0, True, shine=0.4))
    for x0 in (4.3, 22.2):
        p.fill(lambda x, y, x0=x0: sd_segment(x, y, x0, 5.0, x0, 12.0, 0.3), opaque(lit(ULTRAMARINE, -0.45), 170))


def draw_pen(p):
    # A ballpoint pen: a blue barrel with its clip, the grip and the point.
    a = Axis((4.0, 28.0), (29.0, 3.0))
    barrel = a.band(9.0, 2.4, 31.0, 2.4, 0.6)
    grip = a.band(4.0, 1.9, 9.5, 2.5, 0.4)
    cone = a.band(0.6, 0.5, 4.5, 1.8, 0.2)
    button = a.band(30.0, 1.3, a.length + 0.5, 1.2, 0.5)
    clip = union_of(a.line(21.0, 30.0, 0.7, -3.2), a.line(29.5, 30.5, 0.7, -3.2, -1.8))
    p.rim(union_of(barrel, grip, cone, button, clip))
    p.fill(button, a.round_paint(STEEL, 1.3))
    p.fill(barrel, a.round_paint(ULTRAMARINE, 2.4, shine=0.5))
    p.fill(grip, a.round_paint((40, 40, 48), 2.3, shine=0.4))
    p.fill(cone, a.round_paint(STEEL, 1.6))
    p.fill(lambda x, y: sd_circle(x, y, *a.point(0.5), 0.7), (30, 30, 38, 255))
    p.fill(clip, a.round_paint(STEEL, 0.7, t0=-3.2))


def draw_gloop_pen(p):
    # A gloop pen: a squeezy applicator laying a fat, glossy bead of gloop.
    a = Axis((9.5, 20.5), (29.5, 2.5))
    body = a.band(6.5, 3.4, a.length, 3.0, 1.8)
    shoulder = a.band(3.0, 1.2, 7.5, 3.4, 0.5)
    nozzle = a.band(0.0, 0.7, 3.5, 1.2, 0.3)
    label = inside_of(body, lambda x, y: abs(a.local(x, y)[0] - 14.5) - 3.5)
    bead = union_of(lambda x, y: sd_circle(x, y, 7.0, 25.0, 4.4),
                    lambda x, y: sd_segment(x, y, 7.5, 25.5, 16.0, 27.5, 2.2))
    p.rim(union_of(body, shoulder, nozzle, bead))
    p.fill(body, a.round_paint((236, 236, 244), 3.2, shine=0.3))
    p.fill(label, a.round_paint((46, 172, 96), 3.2, shine=0.3))
    p.fill(shoulder, a.round_paint((236, 236, 244), 2.6))
    p.fill(nozzle, a.round_paint((46, 172, 96), 1.0))
    p.fill(bead, gloss((52, 190, 100), 8.5, 25.5, 5.0, shine=0.8))
    p.fill(lambda x, y: sd_ellipse(x, y, 12.5, 25.8, 1.6, 0.6), (255, 255, 255, 200))


def star_polygon(cx, cy, r, points=5, inner=0.45, turn=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        ang = turn + i * math.pi / points
        pts.append((cx + math.cos(ang) * rr, cy + math.sin(ang) * rr))
    return lambda x, y: sd_polygon(x, y, pts)


def draw_custom_brush(p):
    # A brush of one's own making: it stamps a row of shapes as it goes.
    a = Axis((11.5, 20.5), (30.0, 2.0))
    handle = a.band(11.0, 1.6, a.length, 1.2, 0.6)
    ferrule = a.band(6.5, 2.3, 11.5, 1.8, 0.3)
    tuft = a.band(0.5, 2.4, 7.0, 2.3, 1.4)
    stars = [star_polygon(6.5, 26.0, 4.4), star_polygon(14.5, 26.5, 3.2), star_polygon(21.0, 27.5, 2.2)]
    p.rim(union_of(handle, ferrule, tuft, *stars))
    p.fill(handle, a.round_paint((108, 62, 168), 1.5, shine=0.45))
    p.fill(ferrule, a.round_paint(STEEL, 2.2))
    p.fill(tuft, a.round_paint(BRISTLE, 2.4, shine=0.2))
    p.fill(inside_of(tuft, lambda x, y: a.local(x, y)[0] - 3.0), a.round_paint((236, 170, 40), 2.4))
    for star, (cx, cy, r) in zip(stars, ((6.5, 26.0, 4.4), (14.5, 26.5, 3.2), (21.0, 27.5, 2.2))):
        p.fill(star, gloss((246, 184, 40), cx, cy, r, shine=0.5))


def draw_pastel(p):
    # A crayon: a stick of colour in its paper wrapper, its tip worn to a cone.
    a = Axis((4.0, 28.0), (28.0, 4.0))
    stick = a.band(6.0, 3.6, a.length, 3.6, 0.8)
    cone = a.band(0.8, 1.6, 6.5, 3.6, 0.6)
    p.rim(union_of(stick, cone))
    orange = (238, 100, 34)
    p.fill(stick, a.round_paint(orange, 3.6))
    p.fill(cone, a.round_paint(orange, 3.0))
    wrapper = inside_of(stick, lambda x, y: abs(a.local(x, y)[0] - 19.0) - 9.5)
    p.fill(wrapper, a.round_paint((250, 236, 200), 3.6, shine=0.2))
    for s in (10.5, 12.0, 26.0, 27.5):
        p.fill(inside_of(stick, lambda x, y, s=s: abs(a.local(x, y)[0] - s) - 0.45), a.round_paint(lit(orange, -0.25), 3.6))
    p.fill(inside_of(stick, lambda x, y: sd_ellipse(*a.local(x, y), 19.0, 0.0, 4.2, 2.0)), a.round_paint(orange, 3.6))


def draw_sticker_spray(p):
    # A spray can throwing out little stickers: a heart, a star, a dot.
    can = lambda x, y: sd_rounded_box(x, y, 16.5, 11.0, 27.5, 30.0, 2.0)
    dome = lambda x, y: sd_ellipse(x, y, 22.0, 11.0, 5.5, 3.2)
    cap = lambda x, y: sd_rounded_box(x, y, 19.5, 5.0, 24.5, 9.5, 1.0)
    jet = lambda x, y: sd_rounded_box(x, y, 17.0, 5.8, 20.0, 7.6, 0.6)
    heart = lambda x, y: sd_heart(x, y, 6.5, 8.0, 4.0)
    star = star_polygon(8.5, 19.0, 4.2)
    dot = lambda x, y: sd_circle(x, y, 12.5, 3.2, 2.4)
    p.rim(union_of(can, dome, cap, jet, heart, star, dot))
    p.fill(dome, gloss(STEEL, 22.0, 11.0, 5.5))
    p.fill(can, across((236, 74, 120), 22.0, 5.5, False, shine=0.45))
    p.fill(lambda x, y: sd_rounded_box(x, y, 16.5, 17.0, 27.5, 23.5, 0.0), across((250, 240, 240), 22.0, 5.5, False, shine=0.3))
    p.fill(cap, across(lit(STEEL, 0.2), 22.0, 2.5, False))
    p.fill(jet, (70, 70, 80, 255))
    for shape, colour, (cx, cy, r) in ((heart, (232, 40, 72), (6.5, 8.0, 4.0)), (star, (250, 196, 30), (8.5, 19.0, 4.2)),
                                       (dot, (40, 170, 230), (12.5, 3.2, 2.4))):
        p.fill(shape, (255, 255, 255, 255), grow=0.6)
        p.fill(shape, gloss(colour, cx, cy, r, shine=0.45))


def sd_heart(px, py, cx, cy, r):
    # Two round lobes over a point.
    lobes = min(sd_circle(px, py, cx - r * 0.5, cy - r * 0.2, r * 0.55), sd_circle(px, py, cx + r * 0.5, cy - r * 0.2, r * 0.55))
    point = sd_polygon(px, py, [(cx - r * 1.02, cy + r * 0.05), (cx + r * 1.02, cy + r * 0.05), (cx, cy + r * 1.1)])
    return min(lobes, point)


def draw_eraser(p):
    # A rubber eraser: a pink block half in its blue paper sleeve, seen from
    # above its front so that its top and its end show.
    lift = (4.0, -6.0)  # from the front's top edge to the top's back edge
    height = 8.0

    def faces(f0, f1):
        # The front, the top and the end of the part from f0 to f1 of its length.
        a = (2.5 + 21.0 * f0, 20.0 - 7.0 * f0)
        b = (2.5 + 21.0 * f1, 20.0 - 7.0 * f1)
        c, d = (b[0], b[1] + height), (a[0], a[1] + height)
        back_a, back_b = (a[0] + lift[0], a[1] + lift[1]), (b[0] + lift[0], b[1] + lift[1])
        return ([a, b, c, d], [a, back_a, back_b, b], [b, back_b, (back_b[0], back_b[1] + height), c])
    front, top, end = faces(0.0, 1.0)
    whole = [front[0], top[1], top[2], end[2], front[2], front[3]]
    p.rim(lambda x, y: sd_polygon(x, y, whole))
    pink = (240, 128, 146)
    blue = (56, 100, 204)
    for (f0, f1), colour in (((0.0, 0.45), pink), ((0.45, 1.0), blue)):
        front, top, end = faces(f0, f1)
        p.fill(lambda x, y, q=front: sd_polygon(x, y, q), opaque(colour))
        p.fill(lambda x, y, q=top: sd_polygon(x, y, q), opaque(lit(colour, 0.5)))
        p.fill(lambda x, y, q=end: sd_polygon(x, y, q), opaque(lit(colour, -0.35)))
    band_front, band_top, _ = faces(0.62, 0.78)
    p.fill(lambda x, y: sd_polygon(x, y, band_front), (240, 240, 246, 255))
    p.fill(lambda x, y: sd_polygon(x, y, band_top), (255, 255, 255, 255))


def draw_tube(p):
    # A tube of paint: its crimped end, the label, the open neck and a worm
    # of paint squeezed out.
    a = Axis((8.0, 22.5), (29.5, 3.5))
    body = a.band(4.0, 3.8, 24.5, 4.6, 0.8)
    crimp = a.band(24.0, 4.8, a.length, 4.8, 0.3)
    neck = a.band(1.0, 1.7, 4.5, 2.6, 0.3)
    worm = union_of(lambda x, y: sd_segment(x, y, *a.point(0.0), 6.0, 25.0, 1.9),
                    lambda x, y: sd_segment(x, y, 6.0, 25.0, 9.0, 28.0, 1.9),
                    lambda x, y: sd_segment(x, y, 9.0, 28.0, 14.5, 27.5, 1.9))
    p.rim(union_of(body, crimp, neck, worm))
    p.fill(body, a.round_paint((240, 240, 246), 4.2, shine=0.35))
    p.fill(inside_of(body, lambda x, y: abs(a.local(x, y)[0] - 14.0) - 5.5), a.round_paint(ULTRAMARINE, 4.2, shine=0.35))
    p.fill(crimp, a.round_paint(STEEL, 4.8, shine=0.2))
    for s in (25.5, 27.0, 28.5):
        p.fill(inside_of(crimp, lambda x, y, s=s: abs(a.local(x, y)[0] - s) - 0.3), opaque(lit(STEEL, -0.35)))
    p.fill(neck, a.round_paint(STEEL, 2.2))
    p.fill(worm, gloss(ULTRAMARINE, 8.0, 26.0, 5.0, shine=0.5))


def sparkle(cx, cy, r, thin=0.22):
    # A four-pointed twinkle.
    pts = []
    for i in range(8):
        rr = r if i % 2 == 0 else r * thin
        ang = -math.pi / 2 + i * math.pi / 4
        pts.append((cx + math.cos(ang) * rr, cy + math.sin(ang) * rr))
    return lambda x, y: sd_polygon(x, y, pts)


def draw_glitter(p):
    # Glitter: golden twinkles among bright flakes.
    twinkles = [(13.0, 13.0, 11.5), (24.5, 8.0, 5.5), (23.0, 24.0, 6.5)]
    flakes = [(5.0, 25.0, 1.6, (232, 60, 120)), (28.0, 17.5, 1.4, (60, 170, 240)), (6.0, 5.0, 1.3, (120, 210, 90)),
              (15.5, 28.5, 1.2, (250, 210, 60)), (29.0, 29.0, 1.1, (200, 90, 230))]
    shapes = [sparkle(cx, cy, r) for cx, cy, r in twinkles]
    dots = [lambda x, y, f=f: sd_rounded_box(x, y, f[0] - f[2], f[1] - f[2], f[0] + f[2], f[1] + f[2], 0.3) for f in flakes]
    p.rim(union_of(*(shapes + dots)), width=0.9)
    for shape, (cx, cy, r) in zip(shapes, twinkles):
        p.fill(shape, lambda x, y, cx=cx, cy=cy, r=r: opaque(mix((255, 250, 210), (226, 160, 30),
                                                                   min(1.0, math.hypot(x - cx, y - cy) / r * 1.6))))
    for dot, f in zip(dots, flakes):
        p.fill(dot, gloss(f[3], f[0], f[1], f[2] * 1.5))


def draw_selection(p):
    # The marquee: a rectangle of marching ants round a lightly tinted area.
    area = lambda x, y: sd_rounded_box(x, y, 4.0, 6.0, 28.0, 26.0)
    edge = lambda x, y: abs(area(x, y)) - 1.0
    p.fill(area, (120, 170, 240, 90))
    p.fill(edge, (20, 20, 28, 255), grow=0.5)

    def ants(x, y):
        # White dashes along the edge, running round it.
        along = (x - 4.0) + (y - 6.0) if abs(x - 4.0) < 1.5 or abs(y - 6.0) < 1.5 else (x + y)
        return (255, 255, 255, 255) if (along % 6.0) < 3.0 else (20, 20, 28, 255)
    p.fill(edge, ants)


def draw_cloner(p):
    # A rubber stamp: the round knob, its neck, the block and the inked pad,
    # over the print it has made.
    knob = lambda x, y: sd_circle(x, y, 16.0, 6.5, 4.6)
    neck = lambda x, y: sd_rounded_box(x, y, 13.0, 9.5, 19.0, 17.0, 1.0)
    block = lambda x, y: sd_rounded_box(x, y, 6.0, 16.5, 26.0, 23.5, 1.5)
    pad = lambda x, y: sd_rounded_box(x, y, 7.0, 23.0, 25.0, 26.5, 0.6)
    p.rim(union_of(knob, neck, block, pad))
    p.fill(neck, across(WOOD, 16.0, 3.0, False))
    p.fill(knob, gloss(LACQUER_RED, 16.0, 6.5, 4.6))
    p.fill(block, across(WOOD, 19.5, 3.5, True, shine=0.25))
    p.fill(pad, opaque((40, 40, 48)))
    p.fill(lambda x, y: sd_rounded_box(x, y, 6.5, 16.8, 25.5, 18.2, 0.7), opaque(lit(WOOD, 0.35)))
    # The print.
    p.fill(lambda x, y: sd_rounded_box(x, y, 7.0, 28.0, 25.0, 30.5, 0.6), (40, 40, 48, 150))


def draw_sampler(p):
    # A pipette: the rubber bulb, the glass tube with the colour it drew up,
    # and a drop at its point.
    a = Axis((5.0, 27.0), (29.5, 2.5))
    glass = a.band(1.5, 0.9, 22.0, 2.2, 0.4)
    bulb = union_of(a.band(21.0, 2.8, 27.5, 3.0, 1.2), lambda x, y: sd_circle(x, y, *a.point(29.5), 3.8))
    drop = lambda x, y: sd_circle(x, y, *a.point(-0.5, 0.0), 1.9)
    p.rim(union_of(glass, bulb, drop))
    p.fill(glass, a.round_paint((224, 234, 246), 2.0, shine=0.45))
    p.fill(inside_of(glass, lambda x, y: a.local(x, y)[0] - 12.0), a.round_paint(CADMIUM, 1.6, shine=0.45))
    p.fill(bulb, a.round_paint(RUBBER_RED, 3.5, shine=0.4))
    p.fill(drop, gloss(CADMIUM, *a.point(-0.5), 1.9))


def draw_fill(p):
    # A paint bucket tipped over, paint pouring from its lip into a puddle.
    tilt = math.radians(-48.0)
    cx, cy = 18.5, 12.5
    c, sn = math.cos(tilt), math.sin(tilt)

    def turned(x, y):
        return cx + x * c - y * sn, cy + x * sn + y * c
    body = lambda x, y: sd_polygon(x, y, [turned(-7.5, -5.5), turned(7.5, -5.5), turned(6.0, 7.5), turned(-6.0, 7.5)])

    def local(x, y):
        dx, dy = x - cx, y - cy
        return dx * c + dy * sn, -dx * sn + dy * c
    mouth = lambda x, y: sd_ellipse(*local(x, y), 0.0, -5.5, 7.6, 2.6)
    inside = lambda x, y: sd_ellipse(*local(x, y), 0.0, -5.2, 6.4, 1.8)
    lip = turned(-7.2, -5.0)
    pour = union_of(lambda x, y: sd_segment(x, y, lip[0], lip[1], lip[0] - 1.0, 24.5, 1.7),
                    lambda x, y: sd_ellipse(x, y, 9.5, 27.2, 7.8, 2.8))
    p.rim(union_of(body, mouth, pour))
    p.fill(body, lambda x, y: opaque(lit((172, 178, 194), 0.25 - 0.045 * local(x, y)[0])))
    p.fill(mouth, opaque(lit(STEEL, 0.35)))
    p.fill(inside, gloss(CADMIUM, *turned(0.0, -5.2), 6.0, shine=0.3))
    p.fill(pour, gloss(CADMIUM, 8.5, 24.5, 6.0, shine=0.4))


def draw_text(p):
    # A serif capital T.
    t = union_of(lambda x, y: sd_rounded_box(x, y, 6.0, 4.0, 26.0, 9.0, 0.5),
                 lambda x, y: sd_rounded_box(x, y, 13.5, 4.0, 18.5, 27.0, 0.5),
                 lambda x, y: sd_rounded_box(x, y, 10.0, 25.0, 22.0, 28.5, 0.5),
                 lambda x, y: sd_rounded_box(x, y, 5.0, 4.0, 8.0, 12.5, 0.7),
                 lambda x, y: sd_rounded_box(x, y, 24.0, 4.0, 27.0, 12.5, 0.7))
    p.rim(t)
    p.fill(t, vertical((252, 252, 255), (206, 210, 222), 4.0, 28.5))


def draw_move(p):
    # An open hand that takes hold of the view and moves it.
    fingers = [(10.0, 7.5, 16.0), (14.0, 4.5, 15.5), (18.0, 5.0, 15.5), (22.0, 8.0, 16.5)]
    palm = lambda x, y: sd_rounded_box(x, y, 8.2, 14.0, 24.0, 27.0, 4.5)
    parts = [lambda x, y, f=f: sd_segment(x, y, f[0], f[1], f[0], f[2], 1.85) for f in fingers]
    thumb = lambda x, y: sd_segment(x, y, 5.0, 15.0, 9.5, 21.0, 2.0)
    wrist = lambda x, y: sd_rounded_box(x, y, 11.0, 24.0, 22.0, 30.5, 1.0)
    hand = union_of(palm, thumb, wrist, *parts)
    p.rim(hand)
    skin = (250, 214, 180)
    p.fill(hand, lambda x, y: opaque(lit(skin, 0.2 - 0.03 * (x - 10.0) - 0.01 * (y - 10.0))))
    for f in fingers[1:]:
        p.fill(lambda x, y, f=f: sd_segment(x, y, f[0] - 1.9, f[2] - 1.0, f[0] - 1.9, f[2] + 1.5, 0.3), opaque(lit(skin, -0.35)))
    p.fill(wrist, opaque(lit((90, 120, 200), 0.0)))


def vertical(top, bottom, y0, y1):
    """From the top colour down to the bottom one."""
    return lambda x, y: opaque(mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0)))))


# The tools' pictures by their file names (tool_<name>.png).
TOOL_PICTURES = [
    ("oil", draw_oil), ("watercolour", draw_watercolour), ("knife", draw_knife), ("airbrush", draw_airbrush),
    ("ink_pen", draw_ink_pen), ("pencil", draw_pencil), ("roller", draw_roller), ("pen", draw_pen),
    ("gloop_pen", draw_gloop_pen), ("custom_brush", draw_custom_brush), ("pastel", draw_pastel),
    ("sticker_spray", draw_sticker_spray), ("eraser", draw_eraser), ("tube", draw_tube), ("glitter", draw_glitter),
    ("selection", draw_selection), ("cloner", draw_cloner), ("sampler", draw_sampler), ("fill", draw_fill),
    ("text", draw_text), ("move", draw_move),
]

_drawn_tools = {}


def tool_drawing(name):
    """The tool's drawing at twice the size, drawn once."""
    if name not in _drawn_tools:
        picture = Picture(32)
        dict(TOOL_PICTURES)[name](picture)
        _drawn_tools[name] = picture
    return _drawn_tools[name]


def rows_pixel(rows):
    return lambda x, y: rows[y][x]


def pod_icon(kind, size=24):
    # The side panels' pods: a light glyph on nothing.
    c = (size - 1) / 2

    def pixel(x, y):
        dx, dy = x - c, y - c
        if kind == "settings":
            d = math.hypot(dx, dy)
            on = 4 <= d <= 9 or (d <= 11 and (int(math.degrees(math.atan2(dy, dx)) + 360) // 30) % 2 == 0 and d > 8)
        elif kind == "stencil":
            on = abs(dy) <= 2 or (abs(dy - 6) <= 1 and abs(dx) <= 9) or (abs(dy + 6) <= 1 and abs(dx) <= 9)
            on = on and abs(dx) <= 10
        elif kind == "sticker":
            on = max(abs(dx), abs(dy)) <= 9 and not (dx > 3 and dy > 3)
        elif kind == "presets":
            on = any(abs(dy - k) <= 1 and abs(dx) <= 9 for k in (-6, 0, 6))
        elif kind == "refs":
            on = (max(abs(dx + 2), abs(dy + 2)) <= 7 and max(abs(dx + 2), abs(dy + 2)) >= 6) or \
                 (max(abs(dx - 3), abs(dy - 3)) <= 7 and max(abs(dx - 3), abs(dy - 3)) >= 6)
        else:  # swatches
            on = max(abs(dx), abs(dy)) <= 9 and (int(dx + 20) // 7 + int(dy + 20) // 7) % 2 == 0
        return (240, 240, 240, 255 if on else 0)

    return pixel


# ---- the menu bar's tool masks: a plain shape per tool (its pod icon of
# old), which the bar tints; only the shapes' coverage is used.

TOOL_ICONS = [
    # name, hue (0..1), shape
    ("oil", 0.05, "blob"), ("watercolour", 0.58, "blob"), ("knife", 0.0, "square"),
    ("airbrush", 0.75, "spray"), ("ink_pen", 0.66, "line"), ("pencil", 0.1, "line"),
    ("roller", 0.3, "square"), ("pen", 0.9, "line"), ("gloop_pen", 0.45, "blob"),
    ("custom_brush", 0.83, "blob"), ("pastel", 0.95, "spray"), ("sticker_spray", 0.15, "spray"),
    ("eraser", 0.0, "eraser"), ("tube", 0.5, "blob"), ("glitter", 0.13, "spray"),
    ("selection", 0.6, "frame"), ("cloner", 0.35, "square"), ("sampler", 0.2, "frame"),
    ("fill", 0.25, "square"), ("text", 0.7, "line"), ("move", 0.55, "frame"),
]


def hue_rgb(h, s=0.75, l=0.5):
    q = l * (1 + s) if l < 0.5 else l + s - l * s
    p = 2 * l - q

    def ch(t):
        t %= 1.0
        if t < 1 / 6:
            return p + (q - p) * 6 * t
        if t < 1 / 2:
            return q
        if t < 2 / 3:
            return p + (q - p) * (2 / 3 - t) * 6
        return p

    return ch(h + 1 / 3) * 255, ch(h) * 255, ch(h - 1 / 3) * 255


def tool_icon(hue, shape, size=32):
    r, g, b = hue_rgb(hue)
    if shape == "eraser":
        r, g, b = 235, 180, 190
    c = (size - 1) / 2

    def pixel(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if shape == "blob":
            a = 255 * max(0.0, min(1.0, (13 - d) / 2.0))
        elif shape == "spray":
            a = 255 * max(0.0, 1.0 - d / 14) * (0.55 + 0.45 * ((x * 7 + y * 13) % 5 < 3))
        elif shape == "line":
            along = abs(dx + dy) / math.sqrt(2)
            across = abs(dx - dy) / math.sqrt(2)
            a = 255 if along <= 12 and across <= 2.2 else 0
        elif shape == "frame":
            edge = max(abs(dx), abs(dy))
            a = 255 if 9 <= edge <= 12 and ((x + y) % 4 < 2 or shape != "frame") else 0
        else:  # square and eraser
            a = 255 if max(abs(dx), abs(dy)) <= 10 else 0
        return clamp(r), clamp(g), clamp(b), clamp(a)

    return pixel



def tool_mask(shape, size=22):
    # The menu bar's picture of a tool: the shape of its pod icon as a mask,
    # scaled to the bar's icons.
    hue = next(h for n, h, s in TOOL_ICONS if s == shape)
    icon = tool_icon(hue, shape)
    scale = 32 / size

    def pixel(x, y):
        # The mean coverage of the icon's pixels under this one.
        total = 0
        for sy in range(2):
            for sx in range(2):
                total += icon(int((x + 0.25 + sx * 0.5) * scale), int((y + 0.25 + sy * 0.5) * scale))[3]
        return mask(total / 4)
    return pixel


def arc(cx, cy, r, start, end, steps=12):
    # A polyline along the circle from start to end (degrees, y down).
    pts = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]) for i in range(steps)]


def frame_segments(left, top, right, bottom):
    return [(left, top, right, top), (right, top, right, bottom), (right, bottom, left, bottom),
            (left, bottom, left, top)]


def bar_icon(kind, size=22):
    # The menu bar's icons, 22 x 22 masks: what each button opens or runs.
    if kind == "swatches":
        def pixel(x, y):
            cell = (x - 3) // 6, (y - 3) // 6
            inside = 3 <= x < 19 and 3 <= y < 19 and (x - 3) % 6 < 4 and (y - 3) % 6 < 4
            return mask(255 if inside and cell != (1, 1) else 0)
        return pixel
    segments = {
        "settings": [(4, 6, 18, 6), (4, 11, 18, 11), (4, 16, 18, 16), (8, 4, 8, 8), (14, 9, 14, 13),
                     (10, 14, 10, 18)],
        "guides": [(2, 7, 20, 7), (7, 2, 7, 20), (2, 15, 6, 15), (9, 15, 13, 15), (16, 15, 20, 15)],
        "undo": arc(11, 12, 6, 180, 400) + [(5, 12, 2.5, 8.5), (5, 12, 8.5, 9.5)],
        "redo": arc(11, 12, 6, 0, -220) + [(17, 12, 19.5, 8.5), (17, 12, 13.5, 9.5)],
        "layers": [(11, 3, 19, 7), (19, 7, 11, 11), (11, 11, 3, 7), (3, 7, 11, 3), (3, 11, 11, 15),
                   (11, 15, 19, 11), (3, 15, 11, 19), (11, 19, 19, 15)],
        "refs": frame_segments(3, 3, 14, 12) + frame_segments(8, 9, 19, 18),
        "tracing": frame_segments(3, 4, 19, 18) + [(6, 15, 10, 9), (10, 9, 13, 13), (13, 13, 15, 11),
                                                   (15, 11, 17, 15)],
        "stencils": frame_segments(3, 3, 19, 19) + arc(11, 11, 4, 0, 360, 16),
        "documents": [(5, 2, 14, 2), (14, 2, 18, 6), (18, 6, 18, 20), (18, 20, 5, 20), (5, 20, 5, 2)],
        "close": [(5, 5, 17, 17), (5, 17, 17, 5)],
        "window_size": frame_segments(5, 5, 17, 17) + [(5, 7, 17, 7)],
        "hide": [(5, 16, 17, 16)],
        "zoom_out": [(5, 11, 17, 11)],
        "mover": [(11, 2, 11, 20), (2, 11, 20, 11), (11, 2, 8, 5), (11, 2, 14, 5), (11, 20, 8, 17),
                  (11, 20, 14, 17), (2, 11, 5, 8), (2, 11, 5, 14), (20, 11, 17, 8), (20, 11, 17, 14)],
        "autotrace": [(4, 18, 11, 4), (11, 4, 18, 18), (7, 12, 15, 12)],
        "shown": arc(11, 14, 9, 200, 340) + arc(11, 8, 9, 20, 160) + arc(11, 11, 2.5, 0, 360, 10),
        "hidden": arc(11, 8, 9, 20, 160) + [(4, 18, 18, 4)],
        "ref_image": frame_segments(3, 4, 19, 18) + [(5, 16, 10, 10), (10, 10, 17, 16)],
        "ref_scrap": [(4, 17, 9, 12), (9, 12, 13, 15), (13, 15, 18, 6)] + frame_segments(3, 3, 19, 19),
        "ref_view": arc(11, 11, 7, 0, 360, 16) + [(11, 2, 11, 6), (11, 16, 11, 20), (2, 11, 6, 11),
                                                 (16, 11, 20, 11)],
    }[kind]
    return stroked(segments, 0.8, size)


def no_tracing(x, y, w=44, h=28):
    # An empty frame: no tracing image is loaded.
    edge = x in (0, w - 1) or y in (0, h - 1)
    cross = abs(x * h - y * w) < w or abs((w - 1 - x) * h - y * w) < w
    v = 150 if edge or cross else 245
    return (v, v, v, 255)


def gradient_strip(x, y, square=6):
    """The grey checkerboard that shows through a gradient's clear parts."""
    v = 255 if ((x // square) + (y // square)) % 2 == 0 else 204
    return (v, v, v, 255)


# ---- the program's cursors: white shapes with a black rim, readable over
# light and dark paint alike. Each shape is a signed distance (negative
# inside); the rim is 1.3 pixels wide.

def sd_segment(px, py, ax, ay, bx, by, half):
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    t = max(0.0, min(1.0, (wx * vx + wy * vy) / (vx * vx + vy * vy)))
    return math.hypot(wx - vx * t, wy - vy * t) - half


def sd_triangle(px, py, pts):
    # Distance to a convex triangle: the largest of the edges' half-plane
    # distances inside, the nearest edge outside.
    inside = True
    nearest = 1e9
    n = len(pts)
    area = 0.0
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        area += ax * by - bx * ay
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
        if (cross < 0) == (area > 0):
            inside = False
        nearest = min(nearest, sd_segment(px, py, ax, ay, bx, by, 0.0))
    return -nearest if inside else nearest


def sd_ring(px, py, cx, cy, r, half):
    return abs(math.hypot(px - cx, py - cy) - r) - half


def arrow_head(tx, ty, angle, length, width):
    # A head pointing along the angle with its tip at (tx, ty).
    bx = tx - math.cos(angle) * length
    by = ty - math.sin(angle) * length
    nx, ny = -math.sin(angle) * width, math.cos(angle) * width
    return [(tx, ty), (bx + nx, by + ny), (bx - nx, by - ny)]


def cursor_picture(sdf, supersample=4):
    def pixel(x, y):
        white = rim = 0.0
        for i in range(supersample):
            for j in range(supersample):
                d = sdf(x + (i + 0.5) / supersample, y + (j + 0.5) / supersample)
                white += 1.0 if d <= 0 else 0.0
                rim += 1.0 if d <= 1.3 else 0.0
        n = supersample * supersample
        if rim == 0:
            return (0, 0, 0, 0)
        level = 255 * white / rim
        return (clamp(level), clamp(level), clamp(level), clamp(255 * rim / n))
    return pixel


def cross_shape(c, gap, arm, half):
    def sdf(x, y):
        return min(sd_segment(x, y, c + gap, c, c + arm, c, half), sd_segment(x, y, c - gap, c, c - arm, c, half),
                   sd_segment(x, y, c, c + gap, c, c + arm, half), sd_segment(x, y, c, c - gap, c, c - arm, half))
    return sdf


def double_arrow_shape(c, angle, reach, half, head, spread):
    ux, uy = math.cos(angle), math.sin(angle)
    a = (c - ux * reach, c - uy * reach)
    b = (c + ux * reach, c + uy * reach)
    h1 = arrow_head(b[0], b[1], angle, head, spread)
    h2 = arrow_head(a[0], a[1], angle + math.pi, head, spread)

    def sdf(x, y):
        return min(sd_segment(x, y, a[0], a[1], b[0], b[1], half), sd_triangle(x, y, h1), sd_triangle(x, y, h2))
    return sdf


def union(*shapes):
    return lambda x, y: min(shape(x, y) for shape in shapes)


def rotate_shape(c, r, half, head):
    # Three quarters of a ring with a head at its open end.
    start, end = math.radians(-60), math.radians(210)
    tip = (c + r * math.cos(end), c + r * math.sin(end))
    h = arrow_head(tip[0] + math.cos(end + math.pi / 2) * head * 0.4, tip[1] + math.sin(end + math.pi / 2) * head * 0.4,
                   end + math.pi / 2, head, head * 0.7)

    def sdf(x, y):
        angle = math.atan2(y - c, x - c)
        if angle < start:
            angle += 2 * math.pi
        on_arc = start <= angle <= end
        ring = sd_ring(x, y, c, c, r, half) if on_arc else min(
            math.hypot(x - (c + r * math.cos(start)), y - (c + r * math.sin(start))) - half,
            math.hypot(x - tip[0], y - tip[1]) - half)
        dot = math.hypot(x - c, y - c) - half * 1.2
        return min(ring, sd_triangle(x, y, h), dot)
    return sdf


def zoom_shape(c, r, half, handle):
    def sdf(x, y):
        lens = sd_ring(x, y, c, c, r, half)
        k = r / math.sqrt(2)
        grip = sd_segment(x, y, c + k, c + k, c + k + handle, c + k + handle, half * 1.6)
        plus = min(sd_segment(x, y, c - r * 0.45, c, c + r * 0.45, c, half * 0.8),
                   sd_segment(x, y, c, c - r * 0.45, c, c + r * 0.45, half * 0.8))
        return min(lens, grip, plus)
    return sdf


def target_shape(c, r, half):
    return lambda x, y: min(sd_ring(x, y, c, c, r, half), math.hypot(x - c, y - c) - half * 1.5)


def point_shape(c, half):
    # The four-way arrow around a small square: a point that moves freely.
    arrows = union(double_arrow_shape(c, 0.0, 9, half, 4, 3), double_arrow_shape(c, math.pi / 2, 9, half, 4, 3))
    return lambda x, y: min(arrows(x, y), abs(max(abs(x - c), abs(y - c)) - 2.5) - half)


# Resource id: name, size, hot spot, shape.
PROGRAM_CURSORS = [
    (30, "cursor_guide_rows", 24, 11.5, double_arrow_shape(12, math.pi / 2, 9, 1.0, 4.5, 3.5)),
    (31, "cursor_guide_columns", 24, 11.5, double_arrow_shape(12, 0.0, 9, 1.0, 4.5, 3.5)),
    (32, "cursor_guide_falling", 24, 11.5, double_arrow_shape(12, math.pi / 4, 9, 1.0, 4.5, 3.5)),
    (33, "cursor_guide_rising", 24, 11.5, double_arrow_shape(12, -math.pi / 4, 9, 1.0, 4.5, 3.5)),
    (34, "cursor_precise", 23, 11, cross_shape(11.5, 3, 10, 0.5)),
    (35, "cursor_move", 24, 11.5, union(double_arrow_shape(12, 0.0, 9, 1.0, 4.5, 3.5),
                                         double_arrow_shape(12, math.pi / 2, 9, 1.0, 4.5, 3.5))),
    (36, "cursor_move_large", 32, 15.5, union(double_arrow_shape(16, 0.0, 13, 1.5, 6, 5),
                                               double_arrow_shape(16, math.pi / 2, 13, 1.5, 6, 5))),
    (37, "cursor_rotate_large", 32, 15.5, rotate_shape(16, 10, 1.5, 7)),
    (38, "cursor_zoom_large", 32, 12, zoom_shape(12.5, 8, 1.5, 10)),
    (39, "cursor_target", 24, 11.5, target_shape(12, 7, 1.0)),
    (40, "cursor_rotate", 24, 11.5, rotate_shape(12, 7, 1.0, 5)),
    (41, "cursor_precise_large", 31, 15, cross_shape(15.5, 4, 14, 1.0)),
    (42, "cursor_zoom", 24, 9, zoom_shape(9.5, 6, 1.0, 7)),
    (43, "cursor_point", 24, 11.5, point_shape(12, 1.0)),
]

# Tool cursors: a small cross-hair on the hot spot with the tool's picture
# below right of it; the pressed forms show the picture darker.
TOOL_CURSORS = [
    (125010, "oil", 1.0), (125011, "roller", 1.0), (125012, "pastel", 1.0), (125013, "pen", 1.0),
    (125014, "airbrush", 1.0), (125015, "ink_pen", 1.0), (125016, "knife", 1.0), (125017, "pencil", 1.0),
    (125018, "tube", 1.0), (125019, "watercolour", 1.0), (125020, "glitter", 1.0), (125021, "eraser", 1.0),
    (125022, "gloop_pen", 1.0), (125023, "sticker_spray", 1.0), (125024, "fill", 1.0), (125025, "sampler", 1.0),
    (125026, "watercolour", 0.6), (125027, "oil", 0.6), (125028, "cloner", 1.0),
]
TOOL_CURSOR_SIZE = 28
TOOL_CURSOR_HOT = 5


def tool_cursor(name, shade):
    small = tool_drawing(name).reduced(2 * PICTURE_SCALE)
    cross = cursor_picture(cross_shape(TOOL_CURSOR_HOT + 0.5, 2, 5, 0.5))
    at = 11

    def badge(x, y):
        # The tool's picture at half its size, darker in the pressed forms.
        if not (at <= x < at + 16 and at <= y < at + 16):
            return (0, 0, 0, 0)
        r, g, b, a = small[y - at][x - at]
        return (clamp(r * shade), clamp(g * shade), clamp(b * shade), a)

    def pixel(x, y):
        top = cross(x, y)
        if top[3] > 0:
            return top
        b = badge(x, y)
        if b[3] > 0:
            return b
        # A dark rim around the picture keeps it apart from the paint.
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if badge(x + dx, y + dy)[3] > 96:
                return (0, 0, 0, 160)
        return (0, 0, 0, 0)
    return pixel


def environment(x, y, size=64):
    """The studio metallic paint reflects, seen by the paint's slope. The
    middle is what a flat stroke shows; the ridges and grooves of a stroke
    look only a texel or two away from it, and the gentle bend of the whole
    canvas less than one. So the lights crowd round the middle, with sharp
    edges: a broad softbox just above it, two tall strip lights standing
    close either side of it, and the near edge of a dark floor just below,
    in a dim room with two windows far up to the left and right. A ridge
    catches the lights on its upper side and the floor on its lower one;
    the picture is grey, as the metal takes its colour from the paint."""
    mid = (size - 1) / 2.0
    dx = x - mid
    dy = y - mid

    def edge(d, soft):
        # 0 well before the edge, 1 well past it, smooth across it.
        u = max(0.0, min(1.0, 0.5 + d / (2.0 * soft)))
        return u * u * (3.0 - 2.0 * u)

    def box(x0, x1, y0, y1, soft):
        return (edge(dx - x0, soft) * edge(x1 - dx, soft) *
                edge(dy - y0, soft) * edge(y1 - dy, soft))

    # The room: a wall dimming toward the ceiling, the floor darkest at its
    # near edge and catching a little light further off.
    wall = 95.0 - 25.0 * min(1.0, -dy / mid) if dy < 0 else 95.0
    wall += 45.0 * math.exp(-(dx * dx + (dy + 4.0) ** 2) / (2.0 * 8.0 * 8.0))  # the lights' spill
    floor = 45.0 + 40.0 * min(1.0, max(0.0, dy - 3.0) / (mid - 3.0))
    level = wall + (floor - wall) * edge(dy - 0.7, 0.9)

    for cx, cy, radius, lift in ((-12.0, -14.0, 4.0, 90.0), (15.0, -16.0, 3.0, 70.0)):
        d2 = (dx - cx) ** 2 + (dy - cy) ** 2
        level += lift * math.exp(-d2 / (2.0 * radius * radius))

    lights = (
        (box(-5.5, 5.5, -6.5, -0.3, 0.8), 250.0),  # the broad softbox
        (box(-3.0, -1.0, -15.0, 3.0, 0.6), 255.0),  # the strip lights
        (box(1.0, 3.0, -15.0, 3.0, 0.6), 255.0),
    )
    for cover, lit in lights:
        level += max(0.0, lit - level) * cover
    v = clamp(level)
    return (v, v, v, 255)


# ---- the layer pane's glyphs: grey masks (white where the shape is), drawn
# antialiased from signed distances (negative inside), 4 x 4 samples a pixel.

def layer_glyph(sdf, size=16, supersample=4):
    def pixel(x, y):
        total = 0.0
        for sy in range(supersample):
            for sx in range(supersample):
                px = x + (sx + 0.5) / supersample
                py = y + (sy + 0.5) / supersample
                total += 1.0 if sdf(px, py) <= 0.0 else 0.0
        return mask(255.0 * total / (supersample * supersample))
    return pixel


def sd_disc(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_box(px, py, x0, y0, x1, y1):
    dx = max(x0 - px, 0.0, px - x1)
    dy = max(y0 - py, 0.0, py - y1)
    inside = min(max(x0 - px, px - x1, y0 - py, py - y1), 0.0)
    return math.hypot(dx, dy) + inside


def eye_shape(struck):
    # An almond with its pupil; struck through for a hidden layer.
    def sdf(px, py):
        dx, dy = px - 8.0, py - 8.0
        upper = math.hypot(dx, dy + 5.5) - 9.0
        lower = math.hypot(dx, dy - 5.5) - 9.0
        almond = max(upper, lower)
        ring = max(almond, -(almond + 1.4))
        shape = min(ring, sd_disc(px, py, 8.0, 8.0, 2.2))
        if struck:
            bar = seg_distance(px, py, 2.5, 13.5, 13.5, 2.5) - 0.9
            gap = seg_distance(px, py, 2.5, 13.5, 13.5, 2.5) - 2.2
            shape = min(max(shape, -gap), bar)
        return shape
    return sdf


def lock_shape(closed):
    # A padlock; open, its shackle is lifted off to the right.
    def sdf(px, py):
        body = sd_box(px, py, 3.5, 7.5, 12.5, 14.0)
        lift = 0.0 if closed else -2.5
        arc = abs(math.hypot(px - 8.0, py - (7.0 + lift)) - 3.2) - 0.8
        arc = max(arc, py - (7.5 + lift)) if closed else max(arc, py - (7.0 + lift))
        post = sd_box(px, py, 4.0, 7.0 + lift, 5.6, 7.5) if closed else sd_box(px, py, 10.4, 4.5, 12.0, 7.5)
        return min(body, arc, post)
    return sdf


def dots_shape(px, py):
    return min(sd_disc(px, py, x, 8.0, 1.5) for x in (3.0, 8.0, 13.0))


def pie_shape(px, py):
    return sd_disc(px, py, 8.0, 8.0, 6.5)


def text_type_shape(px, py):
    # A capital T.
    return min(sd_box(px, py, 3.0, 2.5, 13.0, 4.5), sd_box(px, py, 7.0, 2.5, 9.0, 13.5))


def star_shape(cx, cy, outer, inner, points=5):
    def sdf(px, py):
        # Inside when the point's radius is below the star's at its angle.
        angle = math.atan2(py - cy, px - cx) + math.pi / 2
        sector = (2 * math.pi / points)
        t = abs(((angle % sector) / sector) - 0.5) * 2.0
        reach = inner + (outer - inner) * t
        return math.hypot(px - cx, py - cy) - reach
    return sdf


def blend_badge_shape(px, py):
    # Two overlapping rings: layers mixed another way than the normal one.
    a = abs(sd_disc(px, py, 5.0, 7.0, 4.0)) - 0.8
    b = abs(sd_disc(px, py, 9.0, 7.0, 4.0)) - 0.8
    return min(a, b)


def effects_badge_shape(px, py):
    # "fx" as two strokes and a cross: the layer has effects switched on.
    f = min(sd_box(px, py, 2.5, 3.0, 4.0, 12.0), sd_box(px, py, 2.5, 3.0, 6.5, 4.4), sd_box(px, py, 1.5, 6.5, 5.5, 7.8))
    x = min(seg_distance(px, py, 7.0, 6.0, 12.0, 12.0), seg_distance(px, py, 12.0, 6.0, 7.0, 12.0)) - 0.8
    return min(f, x)


def arrow_shape(open_group):
    # Pointing right for a closed group, down for an open one.
    def sdf(px, py):
        if open_group:
            tri = [(2.5, 4.5), (9.5, 4.5), (6.0, 9.5)]
        else:
            tri = [(3.5, 2.5), (8.5, 6.0), (3.5, 9.5)]
        return sd_triangle(px, py, tri)
    return sdf


def new_layer_shape(px, py):
    # A sheet with a plus at its corner.
    sheet = max(sd_box(px, py, 2.5, 4.5, 12.5, 15.5), -sd_box(px, py, 4.0, 6.0, 11.0, 14.0))
    plus = min(sd_box(px, py, 13.0, 1.0, 15.0, 9.0), sd_box(px, py, 10.0, 4.0, 18.0, 6.0))
    return min(sheet, plus)


def new_group_shape(px, py):
    # A folder.
    tab = sd_box(px, py, 2.0, 4.0, 8.0, 6.5)
    body = sd_box(px, py, 2.0, 6.0, 16.0, 15.5)
    hollow = sd_box(px, py, 3.6, 8.0, 14.4, 14.0)
    return min(tab, max(body, -hollow))


def bin_shape(px, py):
    # A bin with its lid.
    lid = sd_box(px, py, 2.5, 3.5, 15.5, 5.0)
    handle = max(sd_box(px, py, 7.0, 1.5, 11.0, 3.5), -sd_box(px, py, 8.2, 2.6, 9.8, 3.6))
    body = max(sd_box(px, py, 4.0, 6.0, 14.0, 16.0), -sd_box(px, py, 5.5, 7.0, 12.5, 14.5))
    ribs = min(sd_box(px, py, 7.2, 7.0, 8.0, 14.5), sd_box(px, py, 10.0, 7.0, 10.8, 14.5))
    return min(lid, handle, body, ribs)


def outline(pts, half):
    # A closed polyline's stroke as a signed distance.
    def sdf(px, py):
        return min(seg_distance(px, py, *pts[i - 1], *pts[i]) for i in range(len(pts))) - half
    return sdf


def handles(pts, half):
    # Small filled squares on the points: the handles a transform drags.
    def sdf(px, py):
        return min(sd_box(px, py, x - half, y - half, x + half, y + half) for x, y in pts)
    return sdf


def tab_shape(kind):
    # The pictures of the panes' tabs, 16 x 16 masks: the transform's modes
    # (a box with its corner handles, square or pulled out of true) and the
    # drawing aids (a grid, two guides pulled from the rulers' edges, lines
    # running to a vanishing point on the horizon).
    if kind in ("transform", "distort"):
        corners = [(3.5, 3.5), (12.5, 3.5), (12.5, 12.5), (3.5, 12.5)] if kind == "transform" else \
                  [(2.5, 5.0), (11.0, 2.5), (13.5, 13.5), (4.5, 11.0)]
        box = outline(corners, 0.55)
        marks = handles(corners, 1.6)
        return lambda px, py: min(box(px, py), marks(px, py))
    if kind == "grid":
        lines = [(1.5, v, 14.5, v) for v in (1.5, 5.5, 10.5, 14.5)] + [(v, 1.5, v, 14.5) for v in (1.5, 5.5, 10.5, 14.5)]
        return lambda px, py: min(seg_distance(px, py, *s) for s in lines) - 0.55
    if kind == "guides":
        def sdf(px, py):
            lines = min(seg_distance(px, py, 0.5, 6.5, 15.5, 6.5), seg_distance(px, py, 10.5, 0.5, 10.5, 15.5)) - 0.6
            heads = min(sd_triangle(px, py, [(0.0, 3.5), (3.5, 6.5), (0.0, 9.5)]),
                        sd_triangle(px, py, [(7.5, 16.0), (10.5, 12.5), (13.5, 16.0)]))
            return min(lines, heads)
        return sdf
    # The perspective: a horizon and lines from the ground to its point.
    def sdf(px, py):
        rays = [(8.0, 3.5, x, 15.0) for x in (-2.0, 3.0, 13.0, 18.0)]
        d = min(seg_distance(px, py, *r) for r in rays) - 0.55
        horizon = seg_distance(px, py, 0.5, 3.5, 15.5, 3.5) - 0.55
        return min(d, horizon, sd_disc(px, py, 8.0, 3.5, 1.8))
    return sdf


def effect_switch_shape(px, py):
    # The effect tabs' switch: the power sign, a ring open at the top with
    # its stroke through the gap.
    c = 6.0
    d = math.hypot(px - c, py - c)
    ring = abs(d - 4.2) - 0.8
    gap = abs(math.atan2(px - c, -(py - c))) < 0.6
    stroke = sd_box(px, py, 5.2, 0.8, 6.8, 6.2)
    return min(stroke, 1.0 if gap else ring)


def effect_pointer_shape(px, py):
    # The mark of the chosen effect tab: a chevron pointing at its panel.
    return min(seg_distance(px, py, 2.0, 2.0, 6.0, 6.0), seg_distance(px, py, 6.0, 6.0, 2.0, 10.0)) - 0.9


def indent_pattern(x, y):
    # The strip left of a nested layer's thumbnail: a dotted line a level.
    return mask(200 if x == 4 and y % 3 != 2 else 0)


def choice_icon(kind, size=16):
    # The pictures of the tool settings' grid choices, 16 x 16 masks: the
    # text alignments, the selection's ways of combining, the gradient types.
    c = (size - 1) / 2

    def rect(x, y, x0, y0, x1, y1):
        return x0 <= x <= x1 and y0 <= y <= y1

    def pixel(x, y):
        if kind.startswith("align_"):
            lengths = (12, 8, 12, 6, 10)
            for i, length in enumerate(lengths):
                top = 2 + 3 * i
                if not top <= y <= top + 1:
                    continue
                if kind == "align_left":
                    x0 = 2
                elif kind == "align_right":
                    x0 = 14 - length
                else:
                    x0 = int(round(c - length / 2 + 0.5))
                return mask(255 if x0 <= x < x0 + length else 0)
            return mask(0)
        if kind.startswith("combine_"):
            a = rect(x, y, 1, 1, 9, 9)
            b = rect(x, y, 6, 6, 14, 14)
            edge_a = a and not rect(x, y, 2, 2, 8, 8)
            edge_b = b and not rect(x, y, 7, 7, 13, 13)
            inside = {
                "combine_replace": b,
                "combine_add": a or b,
                "combine_subtract": a and not b,
                "combine_difference": a != b,
                "combine_intersect": a and b,
            }[kind]
            if inside:
                return mask(255)
            return mask(110 if edge_a or edge_b else 0)
        # The gradient types: how the ramp runs across the square.
        dx, dy = x - c, y - c
        if not rect(x, y, 1, 1, 14, 14):
            return mask(0)
        if kind == "gradient_linear":
            t = (x - 1) / 13
        elif kind == "gradient_radial":
            t = min(1.0, math.hypot(dx, dy) / 8.5)
        elif kind == "gradient_angle":
            t = (math.atan2(dy, dx) / (2 * math.pi)) % 1.0
        elif kind == "gradient_reflected":
            t = abs(dx) / 6.5
        else:
            t = min(1.0, (abs(dx) + abs(dy)) / 9.0)
        return mask(40 + 215 * (1 - t))
    return pixel


def perspective_mode_icon(kind, size=16):
    # The pictures of the perspective tool's modes, 16 x 16 masks: editing
    # (a pointer), deleting (a cross), adding a vertical or a horizontal wall,
    # a long line and a depth line.
    segments = {
        "edit": [(3, 2, 3, 13), (3, 2, 11, 10), (3, 13, 6, 10), (6, 10, 11, 10), (6, 10, 9, 14)],
        "delete": [(3, 3, 12, 12), (12, 3, 3, 12)],
        "vertical_wall": [(4, 2, 11, 5), (11, 5, 11, 10), (11, 10, 4, 13), (4, 13, 4, 2)],
        "horizontal_wall": [(2, 12, 13, 12), (13, 12, 10, 5), (10, 5, 5, 5), (5, 5, 2, 12)],
        "long_line": [(1, 13, 14, 2)],
        "depth_line": [(1, 3, 14, 8), (1, 13, 14, 8), (1, 8, 14, 8)],
    }[kind]
    return stroked(segments, 0.6, size)

def checker(x, y, square=4):
    # What a transparent colour sample shows through: light and mid grey squares.
    light = ((x // square) + (y // square)) % 2 == 0
    v = 255 if light else 190
    return (v, v, v, 255)


if __name__ == "__main__":
    write_png("backdrop_tile", 16, 16, backdrop_tile)
    write_png("cursor_arrow", 12, 16, arrow_cursor)
    write_png("cursor_cross", 15, 15, cross_cursor)
    write_png("panel", 64, 40, panel)
    write_png("button", 24, 24, button(False))
    write_png("button_hot", 24, 24, button(True))
    write_png("ring", 32, 32, ring)
    write_png("spray_pip_value", 16, 16, spray_pip_value)
    write_png("spray_pip_mask", 16, 16, spray_pip_mask)
    write_png("clone_marker", 24, 24, clone_marker)
    write_png("stencil_pin", 24, 48, stencil_pin)
    write_png("ruler_end_cap", 40, 8, ruler_end_cap)
    write_png("toggle_knob_off", 16, 16, toggle_knob(False))
    write_png("toggle_knob_on", 16, 16, toggle_knob(True))
    write_png("arrow_up", 9, 6, arrow(True))
    for kind in ("play", "pause", "record", "record_ring"):
        write_png("playback_" + kind, 22, 22, playback_icon(kind))
    for i, corners in enumerate(BUBBLE_TAILS):
        write_png("bubble_tail_%d" % i, 24, 24, bubble_tail(corners))
    write_png("arrow_down", 9, 6, arrow(False))
    write_png("swatch_add", 12, 12, plus_mark)
    for kind in ("close", "options", "expanded", "collapsed", "pin", "grip"):
        write_png("pane_" + kind, 10, 10, pane_icon(kind))
    write_png("guide_both", 12, 12, guide_mark(True, True))
    write_png("guide_horizontal", 12, 12, guide_mark(True, False))
    write_png("guide_vertical", 12, 12, guide_mark(False, True))

    write_png("transform_corner_handle", 9, 9, handle(9, 9))
    write_png("transform_edge_handle", 7, 11, handle(7, 11))
    for kind in ("transform", "distort", "grid", "guides", "perspective"):
        write_png("tab_" + kind, 16, 16, layer_glyph(tab_shape(kind)))
    write_png("effect_switch", 12, 12, layer_glyph(effect_switch_shape, 12))
    write_png("effect_pointer", 8, 12, layer_glyph(effect_pointer_shape, 12))
    for kind in ("hidden", "blocked", "tool", "stop", "locked"):
        write_png("notice_" + kind, 24, 24, notice_icon(kind))
    write_png("walk_sprite", 16, 24, walk_sprite)
    for i in range(5):
        write_png("walk_colours_%d" % i, 16, 24, walk_colours(i / 5.0))
    for name, _ in TOOL_PICTURES:
        write_png("tool_" + name, 32, 32, rows_pixel(tool_drawing(name).reduced(PICTURE_SCALE)))
    for kind in ("settings", "stencil", "sticker", "presets", "refs", "swatches"):
        write_png("pod_" + kind, 24, 24, pod_icon(kind))
    write_png("no_tracing", 44, 28, no_tracing)
    for name, _, shape in TOOL_ICONS:
        write_png("bar_tool_" + name, 22, 22, tool_mask(shape))
    for kind in ("swatches", "settings", "guides", "undo", "redo", "layers", "refs", "tracing", "stencils",
                 "documents", "close", "window_size", "hide", "zoom_out", "mover", "autotrace",
                 "shown", "hidden", "ref_image", "ref_scrap", "ref_view"):
        write_png("bar_" + kind, 22, 22, bar_icon(kind))
    write_png("environment", 64, 64, environment)
    write_png("gradient_strip", 24, 12, gradient_strip)
    for kind in ("align_left", "align_centre", "align_right", "combine_replace", "combine_add",
                 "combine_subtract", "combine_difference", "combine_intersect", "gradient_linear",
                 "gradient_radial", "gradient_angle", "gradient_reflected", "gradient_diamond"):
        write_png("choice_" + kind, 16, 16, choice_icon(kind))
    for kind in ("edit", "delete", "vertical_wall", "horizontal_wall", "long_line", "depth_line"):
        write_png("choice_perspective_" + kind, 16, 16, perspective_mode_icon(kind))
    write_png("sample_checker", 16, 16, checker)
    for _, name, size, _, shape in PROGRAM_CURSORS:
        write_png(name, size, size, cursor_picture(shape))
    for number, tool, shade in TOOL_CURSORS:
        write_png("cursor_%d" % number, TOOL_CURSOR_SIZE, TOOL_CURSOR_SIZE, tool_cursor(tool, shade))
    for name, shape in (("layer_eye", eye_shape(False)), ("layer_eye_hidden", eye_shape(True)),
                        ("layer_lock_open", lock_shape(False)), ("layer_lock_closed", lock_shape(True)),
                        ("layer_menu", dots_shape), ("layer_pie", pie_shape), ("layer_text_type", text_type_shape),
                        ("layer_sticker_type", star_shape(8.0, 8.5, 7.0, 3.0)),
                        ("layer_group_closed", arrow_shape(False)), ("layer_group_open", arrow_shape(True))):
        write_png(name, 16, 16, layer_glyph(shape))
    write_png("layer_blend_badge", 14, 14, layer_glyph(blend_badge_shape, 14))
    write_png("layer_effects_badge", 14, 14, layer_glyph(effects_badge_shape, 14))
    write_png("layer_sparkle", 12, 12, layer_glyph(star_shape(6.0, 6.0, 5.5, 2.0, 4), 12))
    for name, shape in (("layer_new", new_layer_shape), ("layer_new_group", new_group_shape), ("layer_delete", bin_shape)):
        write_png(name, 18, 18, layer_glyph(shape, 18))
    write_png("layer_indent", 10, 10, indent_pattern)
