#!/usr/bin/env python3
"""Seeds of the tool preset and collection state readers that no writer of
the program makes as they are: the shipped presets cut short, of another
version, with an icon or a size from outside; state records naming files
that exist, that do not, and with a damaged size.

    preset_seeds.py <corpus folder> <built presets folder>
"""
import os
import struct
import sys

PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000a49444154789c63000100000500010d0a2db40000000049454e44ae426082")


def chunk(tag, payload):
    return struct.pack("<IQ", tag, len(payload)) + payload


def line(text, nul=False):
    return (text + "\r\n").encode("utf-16-le") + (b"\0\0" if nul else b"")


def main():
    corpus, presets = sys.argv[1], sys.argv[2]
    target = os.path.join(corpus, "tool_preset")
    os.makedirs(target, exist_ok=True)
    shipped = []
    for folder, _, files in sorted(os.walk(presets)):
        for name in sorted(files):
            with open(os.path.join(folder, name), "rb") as f:
                shipped.append((name.replace(" ", "_"), f.read()))
    for name, data in shipped:
        with open(os.path.join(target, "shipped_" + name), "wb") as f:
            f.write(data)
    name, data = shipped[0]
    variants = {
        "cut_short.prs": data[:100],
        "version_3.prs": data[:64] + struct.pack("<I", 3) + data[68:],
        "with_icon.prs": data[:68] + chunk(3, PNG) + data[68:],
        "icon_not_a_picture.prs": data[:68] + chunk(3, b"no picture") + data[68:],
        "size_past_the_end.prs": data[:68] + struct.pack("<IQ", 5, 1 << 40),
        "former_name.prs": data[:68] + chunk(4, line("crayon")) + data[68:],
    }
    for variant, content in variants.items():
        with open(os.path.join(target, variant), "wb") as f:
            f.write(content)

    state = os.path.join(corpus, "collection_state")
    os.makedirs(state, exist_ok=True)
    records = {
        "category_only.rec": chunk(102, line("Oils", True)),
        "missing_files.rec": chunk(100, line("\\no\\such\\file.prs", True)) + chunk(101, line("\\gone.prs", True)),
        "existing_folder.rec": chunk(100, line("\\tmp", True)) + chunk(102, line("oils", True))
        + chunk(101, line("\\tmp", True)),
        "damaged_size.rec": chunk(100, line("\\tmp", True)) + struct.pack("<IQ", 102, (1 << 64) - 6) + b"xxxx",
    }
    for record, content in records.items():
        with open(os.path.join(state, record), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
