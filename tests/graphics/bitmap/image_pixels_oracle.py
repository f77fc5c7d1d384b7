#!/usr/bin/python3
"""Prints, for each image file named, a line "width height" and a line of its
pixels as PIL decodes them: one RRGGBBAA word per pixel, rows from the top.

Grey PNGs with a transparency chunk get alpha 0 where the stored sample equals
the chunk's value (PIL keeps that value unscaled for small depths); 16-bit
grey samples are reduced to their high byte, as every 16-bit channel is.
"""
import struct
import sys

from PIL import Image


def png_grey_transparency(path):
    """(bit depth, tRNS grey value) of a grey PNG, or None."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\x89PNG"):
        return None
    depth, color_type = data[24], data[25]
    pos, key = 8, None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"tRNS":
            key = struct.unpack(">H", data[pos + 8:pos + 10])[0]
        pos += 12 + length
    return (depth, key) if color_type == 0 and key is not None else None


def main(path):
    im = Image.open(path)
    im.load()
    grey_key = png_grey_transparency(path)
    if im.mode in ("I", "I;16"):
        samples = list(im.getdata())
        full = [((v >> 8), (v >> 8), (v >> 8), 0 if grey_key and v == grey_key[1] else 255) for v in samples]
    elif grey_key:
        depth, key = grey_key
        scaled = key * 255 // ((1 << depth) - 1)
        full = [(v, v, v, 0 if v == scaled else 255) for v in im.convert("L").getdata()]
    else:
        full = list(im.convert("RGBA").getdata())
    print(im.size[0], im.size[1])
    print(" ".join("%02X%02X%02X%02X" % p for p in full))


if __name__ == "__main__":
    for name in sys.argv[1:]:
        main(name)
