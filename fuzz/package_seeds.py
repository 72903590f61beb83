#!/usr/bin/env python3
"""Seeds of the resource package reader and installer: packages as the
program writes them, of the older tool numbering, with an icon, and the
names and sizes a stranger's package may hold (names that climb out of
their folders, drives, links' names, sizes past the end, no identifier).

    package_seeds.py <corpus folder>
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


def group(kind, name, tool, files):
    body = chunk(0, struct.pack("<i", kind)) + chunk(1, line(name, True)) + chunk(2, struct.pack("<i", tool))
    for path, data in files:
        body += chunk(3, chunk(0, line(path, True)) + chunk(1, data))
    return chunk(6, body)


def package(groups, version=2, ident=b"\x11" * 16, icon=None, header="TINTORA 4 RESOURCE PACKAGE FILE"):
    out = chunk(0, line(header))
    if ident is not None:
        out += chunk(7, ident)
    if icon is not None:
        out += chunk(5, icon)
    out += chunk(1, struct.pack("<i", version)) + chunk(2, line("Package")) + chunk(3, line("Author"))
    out += chunk(4, line("First line\r\nsecond"))
    return out + b"".join(groups)


def main():
    target = os.path.join(sys.argv[1], "resource_package")
    os.makedirs(target, exist_ok=True)
    stencils = group(3, "Shapes", -1, [("C:\\Work\\a.png", PNG), ("/home/x/b.png", b"b")])
    seeds = {
        "plain.tpk": package([stencils]),
        "with_icon.tpk": package([stencils], icon=PNG),
        "icon_not_a_picture.tpk": package([stencils], icon=b"no picture"),
        "older_header.tpk": package([stencils], header="  tintora 3 resource package file\t"),
        "no_identifier.tpk": package([stencils], ident=None),
        "identifier_of_8.tpk": package([stencils], ident=b"\x01" * 8),
        "every_kind.tpk": package([group(k, "Mine", 4900 if k == 2 else -1, [("f%d.txt" % k, b"x")])
                                   for k in range(0, 14)]),
        "version_1_tools.tpk": package([group(2, "Mine", 0xB2DFA069 - (1 << 32), [("a.prs", b"p")]),
                                        group(2, "Chalk", 0xB2DFA072 - (1 << 32), [("c.prs", b"p")])],
                                       version=1),
        "same_kind_twice.tpk": package([stencils, group(3, "Arrows", -1, [("a.png", b"a")])]),
        "climbing_names.tpk": package([
            group(3, "..", -1, [("a.png", b"x")]),
            group(3, "Shapes", -1, [("..", b"x"), ("..\\..\\..\\..\\evil.txt", b"x"), ("C:", b"x")]),
            group(3, "../../../../outside", -1, [("a.png", b"x")]),
            group(3, "C:\\Windows", -1, [("a.png", b"x")]),
            group(0, "..", -1, [("system.vsf", b"x")]),
            group(9, "Scripts", -1, [("walk.tsc", b"x")]),
        ]),
        "clashing_names.tpk": package([group(3, "Shapes", -1, [("a.png", b"1"), ("a.png", b"2"), ("A.PNG", b"3")])]),
        "group_past_the_end.tpk": package([stencils])[:-3],
        "file_size_past_the_end.tpk": package([]) + chunk(6, chunk(0, struct.pack("<i", 3)) + chunk(1, line("S", True))
                                                          + struct.pack("<IQ", 3, 1 << 40) + b"abc"),
        "header_ninth.tpk": b"".join(chunk(9, b"\0\0\0\0") for _ in range(8)) + package([stencils]),
    }
    for name, data in seeds.items():
        with open(os.path.join(target, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
