#!/usr/bin/python3
"""Prints the units per em of a font file, then the advance width in font
units of each printable ASCII character, one "code advance" line each."""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
metrics = font["hmtx"].metrics
print(font["head"].unitsPerEm)
for code in range(32, 127):
    if code in cmap:
        print(code, metrics[cmap[code]][0])
