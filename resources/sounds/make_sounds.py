#!/usr/bin/env python3
"""Writes the interface's seven effect sounds (16-bit mono PCM, 22050 Hz).

Each effect is a short synthesised tone: a sum of partials under an attack and
an exponential decay. Run it from anywhere: it writes the WAV files next to
itself. The build never runs it; the files it made are committed beside it.
"""
import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))

RATE = 22050

# name, length in seconds, [(frequency Hz, amplitude)], decay per second
EFFECTS = [
    ("ui_effect_0.wav", 0.06, [(1800.0, 0.5), (3600.0, 0.2)], 60.0),   # a click
    ("ui_effect_1.wav", 0.10, [(880.0, 0.5), (1760.0, 0.15)], 35.0),   # a tick up
    ("ui_effect_2.wav", 0.10, [(660.0, 0.5), (1320.0, 0.15)], 35.0),   # a tick down
    ("ui_effect_3.wav", 0.18, [(523.3, 0.4), (784.0, 0.3)], 18.0),     # a soft chord
    ("ui_effect_4.wav", 0.30, [(300.0, 0.3), (450.0, 0.2), (1200.0, 0.05)], 10.0),  # a brush rinsed
    ("ui_effect_5.wav", 0.08, [(1200.0, 0.4), (2400.0, 0.1)], 45.0),   # a pick-up
    ("ui_effect_6.wav", 0.16, [(988.0, 0.45), (1480.0, 0.2)], 22.0),   # a drop into place
]


def samples(length, partials, decay):
    count = int(RATE * length)
    attack = int(RATE * 0.004)
    for i in range(count):
        t = i / RATE
        envelope = math.exp(-decay * t) * (min(1.0, i / attack) if attack else 1.0)
        # a short fade at the very end keeps the last sample at zero
        tail = min(1.0, (count - 1 - i) / (RATE * 0.005))
        value = sum(a * math.sin(2.0 * math.pi * f * t) for f, a in partials)
        yield max(-1.0, min(1.0, value * envelope * tail))


def main():
    for name, length, partials, decay in EFFECTS:
        data = b"".join(struct.pack("<h", int(round(v * 32767))) for v in samples(length, partials, decay))
        with wave.open(os.path.join(HERE, name), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(data)


if __name__ == "__main__":
    main()
