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


# The tools' icons: a hue of their own, and the shape of what they lay down
# (a soft blob for brushes and sprays, a thin line for pens and pencils, a
# square for the fills and the selection).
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
    hue, shape = next((h, s) for n, h, s in TOOL_ICONS if n == name)
    icon = tool_icon(hue, shape)
    cross = cursor_picture(cross_shape(TOOL_CURSOR_HOT + 0.5, 2, 5, 0.5))
    at = 11

    def badge(x, y):
        # The 32-pixel picture halved: each pixel the mean of four.
        if not (at <= x < at + 16 and at <= y < at + 16):
            return (0, 0, 0, 0)
        sx, sy = (x - at) * 2, (y - at) * 2
        samples = [icon(sx + i, sy + j) for i in (0, 1) for j in (0, 1)]
        a = sum(p[3] for p in samples) / 4
        if a == 0:
            return (0, 0, 0, 0)
        rgb = [sum(p[k] * p[3] for p in samples) / (4 * a) * shade for k in range(3)]
        return (clamp(rgb[0]), clamp(rgb[1]), clamp(rgb[2]), clamp(a))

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
    write_png("clone_marker", 24, 24, clone_marker)
    write_png("stencil_pin", 24, 48, stencil_pin)
    write_png("toggle_knob_off", 16, 16, toggle_knob(False))
    write_png("toggle_knob_on", 16, 16, toggle_knob(True))
    write_png("arrow_up", 9, 6, arrow(True))
    write_png("arrow_down", 9, 6, arrow(False))
    write_png("swatch_add", 12, 12, plus_mark)
    for kind in ("close", "options", "expanded", "collapsed", "pin", "grip"):
        write_png("pane_" + kind, 10, 10, pane_icon(kind))
    write_png("guide_both", 12, 12, guide_mark(True, True))
    write_png("guide_horizontal", 12, 12, guide_mark(True, False))
    write_png("guide_vertical", 12, 12, guide_mark(False, True))

    write_png("transform_corner_handle", 9, 9, handle(9, 9))
    write_png("transform_edge_handle", 7, 11, handle(7, 11))
    for kind in ("hidden", "blocked", "tool", "stop", "locked"):
        write_png("notice_" + kind, 24, 24, notice_icon(kind))
    write_png("walk_sprite", 16, 24, walk_sprite)
    for i in range(5):
        write_png("walk_colours_%d" % i, 16, 24, walk_colours(i / 5.0))
    for name, hue, shape in TOOL_ICONS:
        write_png("tool_" + name, 32, 32, tool_icon(hue, shape))
    for kind in ("settings", "stencil", "sticker", "presets", "refs", "swatches"):
        write_png("pod_" + kind, 24, 24, pod_icon(kind))
    write_png("no_tracing", 44, 28, no_tracing)
    write_png("environment", 64, 64, environment)
    write_png("gradient_strip", 24, 12, gradient_strip)
    for kind in ("align_left", "align_centre", "align_right", "combine_replace", "combine_add",
                 "combine_subtract", "combine_difference", "combine_intersect", "gradient_linear",
                 "gradient_radial", "gradient_angle", "gradient_reflected", "gradient_diamond"):
        write_png("choice_" + kind, 16, 16, choice_icon(kind))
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
