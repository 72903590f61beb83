#!/usr/bin/env python3
"""Seeds of the package definition reader: definitions as the package
creator saves them (with an icon, groups of several kinds, files) and as a
stranger's might be (a newer version, no version, group records of too few
pieces, names holding "|", sizes past the end, texts without line ends).

    package_definition_seeds.py <corpus folder>
"""
import os
import struct
import sys

PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000a49444154789c63000100000500010d0a2db40000000049454e44ae426082")


def chunk(tag, payload):
    return struct.pack("<IQ", tag, len(payload)) + payload


def line(text):
    return (text + "\r\n").encode("utf-16-le")


def definition(rows, version=2, icon=None, name="Oils", author="A. Painter", description="Thick\r\nand wet"):
    out = b"" if version is None else chunk(6, struct.pack("<i", version))
    if icon is not None:
        out += chunk(0, icon)
    out += chunk(1, line(name)) + chunk(2, line(author)) + chunk(3, line(description))
    for tag, text in rows:
        out += chunk(tag, line(text))
    return out


def main():
    folder = os.path.join(sys.argv[1], "package_definition")
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "saved.tpp": definition([(4, "Mine|2|4900"), (5, "C:\\Presets\\Wet.prs"), (4, "Shapes|3|-1"),
                                 (5, "C:\\Stencils\\Star.png")], icon=PNG),
        "no_version.tpp": definition([(4, "Mine|2|4907"), (5, "C:\\a.prs")], version=None),
        "newer.tpp": definition([(4, "Mine|2|4900")], version=3),
        "merged_groups.tpp": definition([(4, "Mine|2|4900"), (5, "C:\\a.prs"), (4, "MINE|2|4900"), (5, "C:\\b.prs")]),
        "odd_groups.tpp": definition([(4, "Mine"), (5, "C:\\a.prs"), (4, "a|b|c|12|-1"), (5, "C:\\b.png"),
                                      (4, "|2|x"), (4, "Big|99999999999|-0x10")]),
        "damaged_icon.tpp": definition([], icon=PNG[:20]),
        "size_past_end.tpp": definition([(4, "Mine|2|4900")]) + struct.pack("<IQ", 5, 1 << 40) + b"\x00\x00",
        "unended_text.tpp": chunk(6, struct.pack("<i", 2)) + chunk(1, "no line end".encode("utf-16-le")) +
                            chunk(4, b"\x41"),
        "other_tags.tpp": chunk(9, b"xyz") + chunk(6, b"\x01") + definition([(4, "G|1|-1")]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
