#!/usr/bin/env python3
"""Writes the hand-written scripts the running-program tests play, as the
program's script files are: UTF-16LE with a byte-order mark, CR LF lines.

Run it from anywhere: it writes the files next to itself.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def stroke(y, x_from, x_to):
    point = "\tLoc: ({x}, {y})\tPr: 1\tTi: 1\tRo: 0\tFw: 1\tBt: 0\tRv: NO\tIv: NO"
    lines = ["<StrokeEvent>", "\t<StrokeHeader>",
             "\t\t<EventPt>\tWait: 0.000s" + point.format(x=x_from, y=y) + "\t</EventPt>",
             "\t</StrokeHeader>"]
    for x in range(x_from + 10, x_to + 1, 10):
        lines.append("\tWait: 0.020s" + point.format(x=x, y=y))
    lines.append("</StrokeEvent>")
    return lines


def colour_event(wait, colour):
    return ("Wait: %s\tEvType: Command\tCommandID: SetForeColour\tParamType: Pixel\tValue: { %s }"
            % (wait, colour))


def two_strokes():
    # An 800 x 600 painting: a red stroke across its upper part, a spotlight
    # and a note on it for two seconds, a pause of ten seconds (a long one,
    # counted down), then a blue stroke lower down.
    lines = [
        "// Two strokes and a long pause between them, written by hand.",
        "<Version>",
        "    Tintora Version: Tintora 5 Tintora",
        "    Tintora Build: 2.0",
        "    Script Version: 1",
        "</Version>",
        "",
        "<Header>",
        "    Painting Name: \"Two strokes\"",
        "    Painting Width: 800",
        "    Painting Height: 600",
        "    Painting DPI: 72",
        "    // === Author data",
        "    Author Name: \"The tests\"",
        "    Script Name: \"Two strokes\"",
        "    Comment: \"A red stroke with a note, a pause, a blue stroke.\"",
        "    Script Type: \"Painting\"",
        "    Script Feature Flags: 0x000000001",
        "</Header>",
        "",
        "<Events>",
        colour_event("0.000s", "0xFFE01818"),
    ]
    lines += stroke(150, 100, 700)
    # A spotlight and a note on the stroke, which the script takes away
    # again after two seconds.
    lines.append("Wait: 0.500s\tCanvasHighlight(400, 150, 120, 0x0FF000000)")
    lines.append("Wait: 0.200s\tNoteBox(\"The first stroke.\", 200, 40, 400, 170, 0, 0.5, 0)")
    lines.append("Wait: 2.000s\tDismissNoteBox(0)")
    lines.append("Wait: 0.200s\tDismissCanvasHighlight()")
    lines.append(colour_event("10.000s", "0xFF1830E0"))
    lines += stroke(450, 100, 700)
    lines.append("</Events>")
    return lines


def write(name, lines):
    text = "\ufeff" + "".join(line + "\r\n" for line in lines)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(text.encode("utf-16-le"))


if __name__ == "__main__":
    write("two_strokes.tsc", two_strokes())
