#!/usr/bin/python3
"""Renders every printable Latin-1 character at sizes 9 to 24 with PIL's
FreeType renderer and prints the seconds the rendering took (interpreter
start and imports excluded)."""
import sys
import time

from PIL import ImageFont

path = sys.argv[1]
characters = [chr(c) for c in list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))]
start = time.perf_counter()
for size in range(9, 25):
    font = ImageFont.truetype(path, size)
    for ch in characters:
        font.getmask(ch)
print(time.perf_counter() - start)
