"""The painter's latency on a running program: from an XTest pointer motion
during a drag to the first pixel of it read back from the screen.

    painter_latency.py NAME COMMAND...

starts COMMAND (the program, its painting named on it) on the display in
DISPLAY, waits for its largest window to settle, asks the caller's set-up
keys of it (TINTORA_LATENCY_KEYS: space-separated keysym names, "+" joining
held modifiers, e.g. "bracketright Shift_L+bracketright Control_L+0"), then
drags along the middle row of the window: 200 motions at 200 Hz, 3 px apart,
the button held. Between motions it reads the five rows around the drag
back from the screen and keeps how far right the paint has reached. Once
the drag has rested, the paint's reach beyond the pointer is known; a
motion counts as shown once the paint's edge passes where the motion before
it could have reached. Prints the median and the 99th percentile of those
times, the width of the painted stroke, and ends the program.

The first 20 motions (100 ms) are not counted: brushes touch down over
their first few pixels and their edge is not the sample's yet. With
PAINTER_LATENCY_DUMP set to a PNG file name, the window as the drag left it
is written there; PAINTER_LATENCY_ROW_OFFSET moves the drag that many rows
below the middle.
"""
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import time

import numpy

SAMPLES = 200
PERIOD = 0.005        # 200 Hz
STEP = 3              # pixels between motions
SKIPPED = 20          # the touch-down motions
ROWS = 2              # rows watched each side of the drag's row
POLL = 0.001          # seconds between screen reads

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library('X11') or 'libX11.so.6')
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library('Xtst') or 'libXtst.so.6')


class XWindowAttributes(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int), ('height', ctypes.c_int),
                ('border_width', ctypes.c_int), ('depth', ctypes.c_int), ('visual', ctypes.c_void_p),
                ('root', ctypes.c_ulong), ('class_', ctypes.c_int), ('bit_gravity', ctypes.c_int),
                ('win_gravity', ctypes.c_int), ('backing_store', ctypes.c_int),
                ('backing_planes', ctypes.c_ulong), ('backing_pixel', ctypes.c_ulong),
                ('save_under', ctypes.c_int), ('colormap', ctypes.c_ulong), ('map_installed', ctypes.c_int),
                ('map_state', ctypes.c_int), ('all_event_masks', ctypes.c_long),
                ('your_event_mask', ctypes.c_long), ('do_not_propagate_mask', ctypes.c_long),
                ('override_redirect', ctypes.c_int), ('screen', ctypes.c_void_p)]


class XImage(ctypes.Structure):
    pass


XImage._fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                   ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_uint8)),
                   ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                   ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                   ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int),
                   ('red_mask', ctypes.c_ulong), ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong),
                   ('obdata', ctypes.c_void_p), ('create_image', ctypes.c_void_p),
                   ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class Screen:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit('painter_latency: no display (run it under tools/with_xvfb.sh)')
        self.root = x11.XDefaultRootWindow(self.display)

    def largest_window(self):
        root_out, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not x11.XQueryTree(self.display, self.root, ctypes.byref(root_out), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
            return None
        best = None
        for i in range(count.value):
            attributes = XWindowAttributes()
            if not x11.XGetWindowAttributes(self.display, children[i], ctypes.byref(attributes)):
                continue
            if attributes.map_state != 2 or attributes.override_redirect:  # IsViewable
                continue
            area = attributes.width * attributes.height
            if best is None or area > best[0]:
                best = (area, attributes.x, attributes.y, attributes.width, attributes.height)
        if children:
            x11.XFree(children)
        return best[1:] if best else None

    def grab(self, x, y, width, height):
        """The screen's pixels there as a height x width array of 0xRRGGBB."""
        image = x11.XGetImage(self.display, self.root, x, y, width, height, ALL_PLANES, ZPIXMAP)
        if not image:
            sys.exit('painter_latency: the screen could not be read')
        content = image.contents
        size = content.bytes_per_line * height
        raw = numpy.ctypeslib.as_array(content.data, shape=(size,)).copy()
        content.destroy_image(image)
        rows = raw.view(numpy.uint32).reshape(height, content.bytes_per_line // 4)
        return rows[:, :width] & 0xFFFFFF

    def move(self, x, y):
        xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        x11.XFlush(self.display)

    def button(self, down):
        xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        x11.XFlush(self.display)

    def key(self, name, down):
        code = x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(name.encode()))
        if code == 0:
            sys.exit(f'painter_latency: no key {name}')
        xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        x11.XSync(self.display, 0)

    def press(self, chord):
        names = chord.split('+')
        for name in names:
            self.key(name, True)
        for name in reversed(names):
            self.key(name, False)


def wait_for_window(screen, program, limit=90.0):
    """The program's largest window once it has kept its place and size for a second."""
    end = time.monotonic() + limit
    last, since = None, time.monotonic()
    while time.monotonic() < end:
        if program.poll() is not None:
            sys.exit('painter_latency: the program ended before its window showed')
        window = screen.largest_window()
        if window != last:
            last, since = window, time.monotonic()
        elif window is not None and window[2] >= 600 and window[3] >= 400 and time.monotonic() - since > 1.0:
            return window
        time.sleep(0.05)
    sys.exit('painter_latency: no window appeared')


def settle(screen, box, limit=20.0):
    """Waits until the box shows the same for half a second."""
    end = time.monotonic() + limit
    before = screen.grab(*box)
    while time.monotonic() < end:
        time.sleep(0.5)
        now = screen.grab(*box)
        if numpy.array_equal(now, before):
            return now
        before = now
    return before


def right_edge(band, baseline):
    changed = numpy.nonzero((band != baseline).any(axis=0))[0]
    return int(changed[-1]) if changed.size else -1


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    name, command = sys.argv[1], sys.argv[2:]
    screen = Screen()
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        left, top, width, height = wait_for_window(screen, program)
        # PAINTER_LATENCY_ROW_OFFSET: the drag that many rows below the
        # middle (clear of a pane the caller's keys opened over it).
        cx = left + width // 2
        cy = top + height // 2 + int(os.environ.get('PAINTER_LATENCY_ROW_OFFSET', '0'))
        screen.move(cx, cy)
        time.sleep(0.5)
        for chord in os.environ.get('TINTORA_LATENCY_KEYS', '').split():
            screen.press(chord)
            time.sleep(0.3)
        span = STEP * (SAMPLES - 1)
        x0 = cx - span // 2
        band_left = x0 - 80
        band = (band_left, cy - ROWS, span + 240, 2 * ROWS + 1)
        window_box = (left, top, width, height)
        settle(screen, window_box)
        baseline = screen.grab(*band)

        screen.move(x0 - STEP, cy)
        time.sleep(0.1)
        screen.button(True)
        time.sleep(0.05)
        sent = []
        edges = []   # (time, the paint's right edge in band columns)
        start = time.perf_counter()
        for i in range(SAMPLES):
            due = start + i * PERIOD
            while True:
                now = time.perf_counter()
                if now >= due:
                    break
                edges.append((now, right_edge(screen.grab(*band), baseline)))
                # A read a millisecond at most: the server also draws the
                # program's pictures.
                time.sleep(max(0.0, min(POLL, due - time.perf_counter())))
            screen.move(x0 + i * STEP, cy)
            sent.append(time.perf_counter())
        # Rest with the button held until the paint has caught up: its edge
        # still for a second (30 s at most).
        end = time.perf_counter() + 30.0
        still_since = time.perf_counter()
        while time.perf_counter() < end and time.perf_counter() - still_since < 1.0:
            edges.append((time.perf_counter(), right_edge(screen.grab(*band), baseline)))
            if len(edges) > 1 and edges[-1][1] != edges[-2][1]:
                still_since = edges[-1][0]
            time.sleep(POLL)
        rested = settle(screen, band)
        reach = right_edge(rested, baseline) - (x0 + (SAMPLES - 1) * STEP - band_left)
        screen.button(False)
        time.sleep(0.5)
        stroke = screen.grab(cx - 2, cy - 80, 5, 161)
        if os.environ.get('PAINTER_LATENCY_DUMP'):
            from PIL import Image
            shot = screen.grab(*window_box)
            rgb = numpy.stack([(shot >> 16) & 255, (shot >> 8) & 255, shot & 255], axis=2).astype(numpy.uint8)
            Image.fromarray(rgb).save(os.environ['PAINTER_LATENCY_DUMP'])
    finally:
        os.killpg(program.pid, signal.SIGTERM)
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(program.pid, signal.SIGKILL)

    latencies = []
    for i in range(SKIPPED, SAMPLES):
        # Shown once the paint passes where the motion before could reach.
        needed = x0 + (i - 1) * STEP - band_left + reach + 1
        shown = next((t for t, edge in edges if t >= sent[i] and edge >= needed), None)
        latencies.append(float('inf') if shown is None else (shown - sent[i]) * 1000.0)
    finite = [v for v in latencies if v != float('inf')]
    missed = len(latencies) - len(finite)
    column = stroke[:, 2]
    painted = numpy.nonzero(column != column[0])[0]
    width_px = int(painted[-1] - painted[0] + 1) if painted.size else 0
    if not finite:
        print(f'{name}: no motion was shown within the drag (reach {reach} px)')
        return 1
    values = numpy.array(finite)
    print(f'{name}: median {numpy.median(values):.1f} ms, 99th percentile {numpy.percentile(values, 99):.1f} ms '
          f'over {len(finite)} motions ({missed} never shown), stroke {width_px} px wide, '
          f'{len(edges)} screen reads')
    return 0


if __name__ == '__main__':
    sys.exit(main())
