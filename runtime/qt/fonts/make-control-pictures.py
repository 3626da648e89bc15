#!/usr/bin/python3
"""Writes ControlPictures.ttf, the font the text box and the list fall back
on for the three symbols they show in place of control characters: U+2400
(NUL), U+240D (CR) and U+240A (LF), which the fonts a Debian desktop has by
default lack. Each is its letters cut out of a solid block, so that it reads
as one mark and not as text, in the colour the text is drawn in.

  make-control-pictures.py [OUTPUT]   (ControlPictures.ttf beside this file unless given)

Needs Debian's python3-fonttools. The output is the same on every run.
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

if sys.argv[1:2] in (["-h"], ["--help"]):
    sys.exit(print(__doc__))

FAMILY = "Ilustracije Control Pictures"
EM = 1000
CELL = 90  # one pixel of the 5 by 7 letters, in font units
# Lower than the common text fonts' own, so that the lines a symbol stands
# in are no taller than the others.
ASCENT, DESCENT = 720, 200
SIDE = 80  # space either side of the block

LETTERS = {
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "U": ["X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "C": [".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "F": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "X...."],
}
SYMBOLS = {0x2400: "NUL", 0x240D: "CR", 0x240A: "LF"}


def rectangle(pen, left, bottom, right, top, hole):
    # Outer contours run clockwise in TrueType, holes the other way.
    corners = [(left, bottom), (left, top), (right, top), (right, bottom)]
    if hole:
        corners.reverse()
    pen.moveTo(corners[0])
    for corner in corners[1:]:
        pen.lineTo(corner)
    pen.closePath()


def symbol(letters):
    """The glyph of `letters` cut out of a block, and its advance."""
    width = len(letters) * 5 * CELL + (len(letters) - 1) * CELL + 2 * CELL
    pen = TTGlyphPen(None)
    rectangle(pen, SIDE, -CELL, SIDE + width, 8 * CELL, hole=False)
    for index, letter in enumerate(letters):
        left = SIDE + CELL + index * 6 * CELL
        for row, line in enumerate(LETTERS[letter]):
            top = (7 - row) * CELL
            # Each run of a row is one hole; runs never overlap, so the
            # block stays whole between them.
            column = 0
            while column < 5:
                if line[column] != "X":
                    column += 1
                    continue
                end = column
                while end < 5 and line[end] == "X":
                    end += 1
                rectangle(pen, left + column * CELL, top - CELL, left + end * CELL, top, hole=True)
                column = end
    return pen.glyph(), width + 2 * SIDE


def notdef():
    pen = TTGlyphPen(None)
    rectangle(pen, 100, 0, 500, 700, hole=False)
    rectangle(pen, 150, 50, 450, 650, hole=True)
    return pen.glyph(), 600


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "ControlPictures.ttf")
    glyphs, advances, cmap = {}, {}, {}
    glyphs[".notdef"], advances[".notdef"] = notdef()
    for code, letters in SYMBOLS.items():
        name = f"uni{code:04X}"
        glyphs[name], advances[name] = symbol(letters)
        cmap[code] = name
    order = [".notdef"] + [f"uni{code:04X}" for code in SYMBOLS]

    builder = FontBuilder(EM, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    metrics = {}
    for name in order:
        glyph = glyphs[name]
        glyph.recalcBounds(builder.font["glyf"])
        metrics[name] = (advances[name], getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": FAMILY + " Regular",
        "fullName": FAMILY + " Regular",
        "psName": FAMILY.replace(" ", "") + "-Regular",
        "version": "Version 1.000",
    })
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                     usWinAscent=ASCENT, usWinDescent=DESCENT, achVendID="NONE",
                     fsType=0, sxHeight=5 * CELL, sCapHeight=7 * CELL)
    builder.setupPost()
    # The same bytes on every run: no time of making in the font.
    builder.updateHead(created=0, modified=0)
    builder.font["head"].checkSumAdjustment = 0
    builder.save(output)


main()
