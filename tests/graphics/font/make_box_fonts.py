#!/usr/bin/python3
"""Writes the box fonts of the font tests into tests/data/fonts.

Every glyph is one rectangle on a 100-unit grid in a 1000-unit em, so at 10
or 20 pixels every edge and advance falls on whole pixels and the layout tests
can predict exact widths. Letters, digits and punctuation advance 500 units
(the box 100..400 wide, 0..700 high), except 'M' and 'W' (900) and 'i' (300);
the space advances 500 and has no outline. Ascender 800, descender -200.

Run with Debian's interpreter: /usr/bin/python3 make_box_fonts.py
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "data", "fonts")

ADVANCES = {"M": 900, "W": 900, "i": 300}

# (file name, family, style name, bold, italic)
FACES = [
    ("TarnwickBox-Regular.ttf", "Tarnwick Box", "Regular", False, False),
    ("TarnwickBox-Bold.ttf", "Tarnwick Box", "Bold", True, False),
    ("TarnwickBox-Italic.ttf", "Tarnwick Box", "Italic", False, True),
    ("TarnwickBox-Semibold.ttf", "Tarnwick Box", "Semibold", False, False),
    ("TarnwickBoldOnly-Bold.ttf", "Tarnwick Bold Only", "Bold", True, False),
]


def box(advance):
    pen = TTGlyphPen(None)
    right = advance - 100
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((right, 700))
    pen.lineTo((right, 0))
    pen.closePath()
    return pen.glyph()


def build(file_name, family, style, bold, italic):
    codes = list(range(0x21, 0x7F)) + [0xE9, 0x100]
    names = [".notdef", "space"] + ["u%04X" % c for c in codes]
    cmap = {0x20: "space"}
    cmap.update({c: "u%04X" % c for c in codes})
    glyphs = {".notdef": box(500), "space": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (500, 100), "space": (500, 0)}
    for c in codes:
        advance = ADVANCES.get(chr(c), 500)
        glyphs["u%04X" % c] = box(advance)
        metrics["u%04X" % c] = (advance, 100)

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": style,
                       "uniqueFontIdentifier": family + " " + style,
                       "fullName": family + " " + style,
                       "psName": (family + "-" + style).replace(" ", "")})
    selection = (0x20 if bold else 0) | (0x01 if italic else 0) or 0x40
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0,
                usWinAscent=800, usWinDescent=200, fsSelection=selection,
                usWeightClass=700 if bold else (600 if style == "Semibold" else 400))
    fb.setupPost()
    fb.setupHead(unitsPerEm=1000)
    head = fb.font["head"]
    head.macStyle = (1 if bold else 0) | (2 if italic else 0)
    head.created = head.modified = 0x7C259DC0  # fixed, so the output is reproducible
    fb.font.recalcTimestamp = False
    fb.save(os.path.join(OUT, file_name))


def main():
    os.makedirs(OUT, exist_ok=True)
    for face in FACES:
        build(*face)
    return 0


if __name__ == "__main__":
    sys.exit(main())
