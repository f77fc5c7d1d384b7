#!/usr/bin/python3
"""Writes the small image files the image-reader tests decode.

Run with the system interpreter (it needs python3-pil):
    /usr/bin/python3 tests/graphics/bitmap/make_image_fixtures.py tests/data/images
Most files are written by PIL itself; the kinds PIL cannot write (16-bit
colour PNGs, 2- and 4-bit grey, interlaced PNGs, 16-bit and 32-bit-map TGAs)
are put together here chunk by chunk and checked by reading them back with PIL.
"""
import io
import os
import struct
import sys
import zlib

from PIL import Image

WIDTH, HEIGHT = 7, 5


def rgba_pattern(w=WIDTH, h=HEIGHT):
    im = Image.new("RGBA", (w, h))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 40) % 256,
                 (x * 29 + y * 50 + 3) % 256) for y in range(h) for x in range(w)])
    return im


def palette_pattern(colors, w=WIDTH, h=HEIGHT):
    im = Image.new("P", (w, h))
    im.putpalette([c for i in range(colors) for c in ((i * 70) % 256, (i * 130 + 9) % 256, (255 - i * 40) % 256)])
    im.putdata([(x + y * 3) % colors for y in range(h) for x in range(w)])
    return im


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def raw_png(color_type, depth, pixels, w, h, interlace=False, extra=b""):
    """pixels: rows of per-pixel sample tuples."""
    def scanlines(xs, ys):
        data = b""
        for y in ys:
            row = [s for x in xs for s in pixels[y][x]]
            data += b"\0" + pack_row(row, depth)
        return data

    if interlace:
        data = b""
        for x0, y0, dx, dy in ADAM7:
            xs, ys = list(range(x0, w, dx)), list(range(y0, h, dy))
            if xs and ys:
                data += scanlines(xs, ys)
    else:
        data = scanlines(range(w), range(h))
    ihdr = struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, 1 if interlace else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(data, 9)) +
            chunk(b"IEND", b""))


def tga(image_type, depth, w, h, pixel_bytes, descriptor=0, id_field=b"", color_map=b"", map_length=0,
        map_entry=0):
    header = struct.pack("<BBBHHBHHHHBB", len(id_field), 1 if map_length else 0, image_type, 0, map_length,
                         map_entry, 0, 0, w, h, depth, descriptor)
    return header + id_field + color_map + pixel_bytes


def tga_rle(units):
    """Run-length packets for a list of per-pixel byte strings: runs of equal
    units become run packets, the rest raw packets."""
    out, i = b"", 0
    while i < len(units):
        run = 1
        while i + run < len(units) and run < 128 and units[i + run] == units[i]:
            run += 1
        if run > 1:
            out += bytes([0x80 | (run - 1)]) + units[i]
            i += run
            continue
        start = i
        while i < len(units) and i - start < 128 and (i + 1 >= len(units) or units[i + 1] != units[i]):
            i += 1
        out += bytes([i - start - 1]) + b"".join(units[start:i])
    return out


def main(folder):
    os.makedirs(folder, exist_ok=True)

    def save(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    def pil(name, im, **options):
        buffer = io.BytesIO()
        im.save(buffer, format=name.rsplit(".", 1)[1].upper().replace("JPG", "JPEG"), **options)
        save(name, buffer.getvalue())

    rgba = rgba_pattern()
    # PNG, written by PIL.
    pil("rgba8.png", rgba)
    pil("rgb8.png", rgba.convert("RGB"))
    pil("rgb8_trns.png", rgba.convert("RGB"), transparency=rgba.convert("RGB").getpixel((2, 1)))
    pil("grey8.png", rgba.convert("L"))
    pil("grey8_trns.png", rgba.convert("L"), transparency=rgba.convert("L").getpixel((3, 3)))
    pil("grey1.png", rgba.convert("L").point(lambda v: 255 if v > 120 else 0).convert("1"))
    pil("greyalpha8.png", rgba.convert("LA"))
    for bits, colors in ((1, 2), (2, 4), (4, 11), (8, 200)):
        pil("palette%d.png" % bits, palette_pattern(colors), bits=bits)
    pil("palette8_trns.png", palette_pattern(200), transparency=bytes([0, 128, 255]))
    pil("palette4_trns.png", palette_pattern(11), bits=4, transparency=bytes([10, 20]))
    grey16 = Image.new("I;16", (WIDTH, HEIGHT))
    grey16.putdata([(x * 9000 + y * 1234) % 65536 for y in range(HEIGHT) for x in range(WIDTH)])
    pil("grey16.png", grey16)

    # PNG kinds PIL does not write.
    px = [[(x * 9000 + y * 700, y * 13000 + 5, (x * y * 4000) % 65536, 65535 - x * 5000) for x in range(WIDTH)]
          for y in range(HEIGHT)]
    save("rgba16.png", raw_png(6, 16, px, WIDTH, HEIGHT))
    save("rgb16.png", raw_png(2, 16, [[p[:3] for p in row] for row in px], WIDTH, HEIGHT))
    save("greyalpha16.png", raw_png(4, 16, [[(p[0], p[3]) for p in row] for row in px], WIDTH, HEIGHT))
    for depth in (2, 4):
        grey = [[((x + y * 2) % (1 << depth),) for x in range(WIDTH)] for y in range(HEIGHT)]
        save("grey%d.png" % depth, raw_png(0, depth, grey, WIDTH, HEIGHT))
        save("grey%d_trns.png" % depth, raw_png(0, depth, grey, WIDTH, HEIGHT,
                                                extra=chunk(b"tRNS", struct.pack(">H", 1))))
    rgba_rows = [[rgba.getpixel((x, y)) for x in range(WIDTH)] for y in range(HEIGHT)]
    big = rgba_pattern(13, 11)
    big_rows = [[big.getpixel((x, y)) for x in range(13)] for y in range(11)]
    save("rgba8_interlaced.png", raw_png(6, 8, big_rows, 13, 11, interlace=True))
    save("rgb8_interlaced.png", raw_png(2, 8, [[p[:3] for p in r] for r in big_rows], 13, 11, interlace=True))
    pal = palette_pattern(11, 13, 11)
    plte = chunk(b"PLTE", bytes(pal.getpalette()[:33])) + chunk(b"tRNS", bytes([40, 0, 200]))
    save("palette4_interlaced.png", raw_png(3, 4, [[(pal.getpixel((x, y)),) for x in range(13)] for y in range(11)],
                                            13, 11, interlace=True, extra=plte))
    save("grey1_interlaced.png", raw_png(0, 1, [[((x ^ y) & 1,) for x in range(13)] for y in range(11)], 13, 11,
                                         interlace=True))
    del rgba_rows

    # JPEG, written by PIL.
    photo = Image.new("RGB", (33, 17))
    photo.putdata([((x * 7) % 256, (y * 15) % 256, ((x + y) * 5) % 256) for y in range(17) for x in range(33)])
    pil("colour.jpg", photo, quality=90)
    pil("grey.jpg", photo.convert("L"), quality=90)
    pil("progressive.jpg", photo, quality=85, progressive=True)
    pil("cmyk.jpg", photo.convert("CMYK"), quality=90)
    tall = Image.new("RGB", (16, 256))
    tall.putdata([((x * 16) % 256, y % 256, 128) for y in range(256) for x in range(16)])
    buffer = io.BytesIO()
    tall.save(buffer, format="JPEG", quality=90)
    save("truncated.jpg", buffer.getvalue()[: len(buffer.getvalue()) * 2 // 3])

    # TGA, written by PIL: raw and run-length, both row orders, an ID field.
    pil("rgb24_bottomup.tga", rgba.convert("RGB"), compression=None, orientation=-1)
    pil("rgb24_rle_topdown.tga", rgba.convert("RGB"), compression="tga_rle", orientation=1)
    pil("rgba32_topdown_id.tga", rgba, compression=None, orientation=1, id_section=b"made for tests")
    pil("rgba32_rle_bottomup.tga", rgba, compression="tga_rle", orientation=-1)
    pil("grey8.tga", rgba.convert("L"), compression=None)
    pil("grey8_rle.tga", rgba.convert("L"), compression="tga_rle")
    pil("mapped24.tga", palette_pattern(11), compression=None)
    pil("mapped24_rle_topdown.tga", palette_pattern(11), compression="tga_rle", orientation=1)

    # TGA kinds PIL does not write: 16-bit pixels, a map of 32-bit entries.
    values = [0x7FFF, 0xFFFF, 0x0000, 0x8000, 0x001F, 0x03E0, 0x7C00, 0x1234]
    save("rgb16_topdown.tga", tga(2, 16, 4, 2, b"".join(struct.pack("<H", v) for v in values), 32))
    units = [struct.pack("<H", v) for v in values]
    save("rgb16_rle_topdown.tga", tga(10, 16, 4, 2, tga_rle(units), 32))
    cmap = b"".join(bytes([b, g, r, a]) for r, g, b, a in [(255, 0, 0, 10), (0, 255, 0, 20), (0, 0, 255, 30)])
    save("mapped32_rle.tga", tga(9, 8, 3, 2, tga_rle([bytes([i]) for i in (0, 0, 1, 2, 2, 2)]), 0,
                                   color_map=cmap, map_length=3, map_entry=32))


if __name__ == "__main__":
    main(sys.argv[1])
