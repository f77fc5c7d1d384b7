#!/usr/bin/python3
"""Expected pixel sequences of the circle and rounded-rectangle kernels.

Written from the rules of the four shapes alone (outline and filled circle,
outline and filled rounded rectangle). Every pixel handed to the functor is a
record (x, y, coverage) in the order the kernel hands it over; a case is
summed up by its record count and a 64-bit hash of its records (record_hash:
x, y and coverage folded in turn, each as an unsigned 32-bit word, by xor and
a multiplication by the FNV prime modulo 2^64, from the FNV offset basis).
A composite is summed up by the first 16 hexadecimal digits of the MD5 of its
bitmap's bytes.

Single precision is emulated by rounding through struct after every
operation (f32 below). A square root is taken in double precision on the
single-precision argument and rounded back; conversions to integers truncate
toward zero; a coverage byte is the low byte of the truncated value.

The ranges the rules leave open are taken as the kernels take them: integer
products in 64 bits, a circle radius beyond 46340 (either sign) draws
nothing, FillCircle draws nothing for a radius of 0 or less, a corner radius
is raised to 0 and cut to 46340, an inverted rectangle draws nothing.

Usage:
  round_shapes_oracle.py                 the case table (what tests/data holds)
  round_shapes_oracle.py records SHAPE ARGS...
                                         the records of one case, "x y c" a line;
                                         SHAPE ARGS are the fields of a table line
                                         before its count
  round_shapes_oracle.py composite ARGS...
                                         the bitmap of one composite line, one
                                         BGRA hexadecimal word per pixel
"""
import hashlib
import math
import random
import struct
import sys

LIMIT = 46340


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def sqrt32(v):
    """Square root in double of a single value, rounded back to single."""
    return f32(math.sqrt(v))


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


class Sink:
    """Collects the pixels inside the clip rectangle (inclusive)."""

    def __init__(self, clip):
        self.cl, self.ct, self.cr, self.cb = clip
        self.records = []

    def inside(self, x, y):
        return self.cl <= x <= self.cr and self.ct <= y <= self.cb

    def put(self, x, y, c):
        if self.inside(x, y):
            self.records.append((x, y, c))

    def put_unclipped(self, x, y, c):
        self.records.append((x, y, c))


# --- the arc walk of the outlines -------------------------------------------

def arc_step(rr, a):
    """(outer offset, outer coverage) of step a for the squared radius rr."""
    s = sqrt32(f32(rr - a * a))
    b = int(f32(s + 1.0))
    d = abs(f32(f32(b) - s))
    cov = int(f32(255.0 - f32(d * 255.0))) & 0xFF
    return b, cov


def arc_walk(sink, rr, cxl, cxr, cyt, cyb):
    def eight(p, q, c):
        sink.put(cxr + p, cyb + q, c)
        sink.put(cxr + p, cyt - q, c)
        sink.put(cxl - p, cyb + q, c)
        sink.put(cxl - p, cyt - q, c)
        sink.put(cxr + q, cyb + p, c)
        sink.put(cxr + q, cyt - p, c)
        sink.put(cxl - q, cyb + p, c)
        sink.put(cxl - q, cyt - p, c)

    def four(p, q, c):
        sink.put(cxr + p, cyb + q, c)
        sink.put(cxr + p, cyt - q, c)
        sink.put(cxl - p, cyb + q, c)
        sink.put(cxl - p, cyt - q, c)

    a = 1
    b, cov = arc_step(rr, a)
    while b > a + 1:
        eight(a, b, cov)
        eight(a, b - 1, 255 - cov)
        a += 1
        b, cov = arc_step(rr, a)
    if b == a + 1:
        eight(a, b, cov)
        four(a, a, 255 - cov)
    else:
        four(a, b, cov)


def circle(cx, cy, r, clip):
    sink = Sink(clip)
    if abs(r) > LIMIT:
        return sink.records
    if cx - r > sink.cr or cx + r < sink.cl or cy - r > sink.cb or cy + r < sink.ct:
        return sink.records
    sink.put(cx, cy + r, 255)
    sink.put(cx, cy - r, 255)
    sink.put(cx + r, cy, 255)
    sink.put(cx - r, cy, 255)
    if r != 0:  # r*r - 1 < 0: neither the walk nor the closing step draws
        arc_walk(sink, r * r, cx, cx, cy, cy)
    return sink.records


# --- the rows of the fills ---------------------------------------------------

def distance_coverage(r, dx, dy):
    root = sqrt32(f32(dx * dx + dy * dy))
    v = f32(f32(f32(r) - root) + 1.0)
    if v > 1.0:
        v = 1.0
    elif v < 0.0:
        v = 0.0
    return int(f32(v * 255.0)) & 0xFF


def disc_half_width(rr, dy):
    """Rounded half up; the square is formed in double. None: no pixels."""
    ady = float(f32(abs(dy)))
    diff = f32(float(rr) - (ady - 0.5) * (ady - 0.5))
    if diff < 0:
        return None
    return int(f32(sqrt32(diff) + 0.5))


def corner_half_width(rr, dy):
    """Everything in single precision, rounded up from 0.99."""
    a = f32(f32(abs(dy)) - 0.5)
    d = f32(f32(rr) - f32(a * a))
    return int(f32(sqrt32(d) + f32(0.99)))


def fill_circle(cx, cy, r, clip):
    sink = Sink(clip)
    if r <= 0 or r > LIMIT:
        return sink.records
    cl, ct, cr, cb = clip
    if cx - r > cr or cx + r < cl or cy - r > cb or cy + r < ct:
        return sink.records
    ystart, yend = max(-r, ct - cy), min(r, cb - cy)
    rr = r * r
    for dy in range(ystart, yend + 1):
        cap = dy == yend or (dy == ystart and ystart < 0)
        h = disc_half_width(rr, dy)
        if h is None:
            continue
        xs, xe = max(-h, cl - cx), min(h, cr - cx)
        if xs > xe:
            continue
        y = cy + dy
        if cap:
            for dx in range(xs, xe + 1):
                sink.put_unclipped(cx + dx, y, distance_coverage(r, dx, dy))
        else:
            sink.put_unclipped(cx + xs, y, distance_coverage(r, xs, dy))
            for dx in range(xs + 1, xe):
                sink.put_unclipped(cx + dx, y, 255)
            if xe > xs:
                sink.put_unclipped(cx + xe, y, distance_coverage(r, xe, dy))
    return sink.records


# --- rounded rectangles ------------------------------------------------------

def corners(x1, y1, x2, y2, radius):
    """The corner radius and the corner centres (left, right, top, bottom)."""
    r = min(max(radius, 0), tdiv(x2 - x1, 2), tdiv(y2 - y1, 2), LIMIT)
    return r, (x1 + r, x2 - r, y1 + r, y2 - r)


def round_rectangle(x1, y1, x2, y2, radius, clip):
    sink = Sink(clip)
    if x2 < x1 or y2 < y1:
        return sink.records
    cl, ct, cr, cb = clip
    r, (cxl, cxr, cyt, cyb) = corners(x1, y1, x2, y2, radius)
    for y in (y1, y2):
        if ct <= y <= cb:
            for x in range(max(cxl, cl), min(cxr - 1, cr) + 1):
                sink.put_unclipped(x, y, 255)
    for x in (x1, x2):
        if cl <= x <= cr:
            for y in range(max(cyt, ct), min(cyb - 1, cb) + 1):
                sink.put_unclipped(x, y, 255)
    sink.put(cxr, y2, 255)
    sink.put(cxr, y1, 255)
    sink.put(x2, cyb, 255)
    sink.put(x1, cyb, 255)
    if r > 0:
        arc_walk(sink, r * r, cxl, cxr, cyt, cyb)
    return sink.records


def fill_round_rectangle(x1, y1, x2, y2, radius, clip):
    sink = Sink(clip)
    if x2 < x1 or y2 < y1:
        return sink.records
    cl, ct, cr, cb = clip
    r, (cxl, cxr, cyt, cyb) = corners(x1, y1, x2, y2, radius)

    def band(top, bottom, left, right):
        for y in range(max(top, ct), min(bottom, cb) + 1):
            for x in range(max(left, cl), min(right, cr) + 1):
                sink.put_unclipped(x, y, 255)

    if r == 0:
        band(y1, y2, x1, x2)
        return sink.records
    band(y1, y1 + r - 1, cxl, cxr - 1)
    band(y2 - r, y2, cxl, cxr - 1)
    band(cyt, cyb - 1, x1, x2)
    rr = r * r
    for dy in range(-r, r + 1):
        y = cyt + dy if dy < 0 else cyb + dy
        if y < ct or y > cb:
            continue
        h = corner_half_width(rr, dy)
        cap = dy in (-r, r)
        for dx in range(-h, 0):
            sink.put(cxl + dx, y, distance_coverage(r, dx, dy) if cap or dx == -h else 255)
        for dx in range(0, h + 1):
            sink.put(cxr + dx, y, distance_coverage(r, dx, dy) if cap or dx == h else 255)
    return sink.records


SHAPES = {
    "circle": lambda a: circle(a[0], a[1], a[2], a[3:7]),
    "fillcircle": lambda a: fill_circle(a[0], a[1], a[2], a[3:7]),
    "roundrect": lambda a: round_rectangle(a[0], a[1], a[2], a[3], a[4], a[5:9]),
    "fillroundrect": lambda a: fill_round_rectangle(a[0], a[1], a[2], a[3], a[4], a[5:9]),
}


def digest(records):
    h = 0xCBF29CE484222325
    for x, y, c in records:
        h = ((h ^ (x & 0xFFFFFFFF)) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
        h = ((h ^ (y & 0xFFFFFFFF)) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
        h = ((h ^ c) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016X" % h


# --- the composite of the style's rounded shapes -----------------------------

def background(w, h):
    """A pattern with every channel varying, so that a wrong pixel shows."""
    return [[((x * 7 + y * 3) & 255, (x * 5 + 40) & 255, (y * 11 + 90) & 255, (x + y * 13) & 255)
             for x in range(w)] for y in range(h)]


def alphablend(pixels, records, color):
    b, g, r, a = color
    for x, y, c in records:
        e = ((a + 1) * c) >> 8
        pb, pg, pr, pa = pixels[y][x]
        pixels[y][x] = ((b * e + pb * (255 - e)) >> 8, (g * e + pg * (255 - e)) >> 8,
                        (r * e + pr * (255 - e)) >> 8, pa)


def composite(w, h, x1, y1, x2, y2, radius, fill, line, clip):
    """FillRoundRectangle in fill, then RoundRectangle in line, both Alphablend."""
    pixels = background(w, h)
    alphablend(pixels, fill_round_rectangle(x1, y1, x2, y2, radius, clip), fill)
    alphablend(pixels, round_rectangle(x1, y1, x2, y2, radius, clip), line)
    return pixels


def bgra(word):
    return ((word >> 0) & 255, (word >> 8) & 255, (word >> 16) & 255, (word >> 24) & 255)


def composite_args(a):
    """Fields of a composite line: w h x1 y1 x2 y2 radius fill line cl ct cr cb."""
    return (a[0], a[1], a[2], a[3], a[4], a[5], a[6], bgra(a[7]), bgra(a[8]), a[9:13])


def composite_bytes(pixels):
    return bytes(v for row in pixels for px in row for v in px)


# --- the case table ----------------------------------------------------------

BIG = 1 << 20


def clip_through_corner(rng, left, top, right, bottom):
    """A clip rectangle with one corner inside the box; it reaches past the box."""
    px, py = rng.randint(left, right), rng.randint(top, bottom)
    corner = rng.randrange(4)
    return [(px, py, BIG, BIG), (-BIG, py, px, BIG), (px, -BIG, BIG, py), (-BIG, -BIG, px, py)][corner]


def clip_one_row(rng, left, top, right, bottom):
    y = rng.randint(top, bottom)
    a, b = rng.randint(left - 3, right + 3), rng.randint(left - 3, right + 3)
    return (min(a, b), y, max(a, b), y)


def table():
    rng = random.Random(20261213)
    lines = []

    def case(shape, *args):
        records = SHAPES[shape](list(args))
        lines.append(" ".join([shape] + [str(v) for v in args] + [str(len(records)), digest(records)]))

    whole = (-BIG, -BIG, BIG, BIG)
    for r in range(0, 301):
        cx, cy = rng.randint(-50, 1000), rng.randint(-50, 1000)
        box = (cx - r, cy - r, cx + r, cy + r)
        for shape in ("circle", "fillcircle"):
            case(shape, cx, cy, r, *whole)
            case(shape, cx, cy, r, *clip_through_corner(rng, *box))
            case(shape, cx, cy, r, *clip_one_row(rng, *box))
    # The radii where single precision makes the outline's closing step repeat
    # pixels, and the largest radius the kernels draw.
    for r in (24764, 24765, 39610, 42973, LIMIT):
        case("circle", 0, 0, r, *whole)
    for _ in range(200):
        x1, y1 = rng.randint(-40, 400), rng.randint(-40, 400)
        x2, y2 = x1 + rng.randint(-2, 150), y1 + rng.randint(-2, 150)
        radius = rng.choice([rng.randint(-3, 12), rng.randint(0, 90)])
        box = (x1, y1, max(x1, x2), max(y1, y2))
        for shape in ("roundrect", "fillroundrect"):
            case(shape, x1, y1, x2, y2, radius, *whole)
            case(shape, x1, y1, x2, y2, radius, *clip_through_corner(rng, *box))
            case(shape, x1, y1, x2, y2, radius, *clip_one_row(rng, *box))

    # The style's rounded shapes on a real bitmap: fill, then outline.
    w, h = 48, 36
    for x1, y1, x2, y2, radius, fill, line, clip in (
            (2, 3, 45, 32, 9, 0x80C04020, 0xFF102030, (0, 0, w - 1, h - 1)),
            (5, 4, 30, 15, 50, 0xFFFFFFFF, 0x60000000, (0, 0, w - 1, h - 1)),
            (1, 1, 40, 34, 12, 0xC83366AA, 0xF0EEDDCC, (0, 0, 20, 17)),
            (10, 10, 12, 12, 3, 0x7F7F7F7F, 0xFFFFFFFF, (0, 0, w - 1, h - 1))):
        fields = [w, h, x1, y1, x2, y2, radius, fill, line, *clip]
        pixels = composite(*composite_args(fields))
        md5 = hashlib.md5(composite_bytes(pixels)).hexdigest().upper()[:16]
        lines.append(" ".join(["composite"] + [str(v) for v in fields] + [md5]))
    return lines


def main(argv):
    if not argv:
        print("# Expected records of the round-shape kernels; written by round_shapes_oracle.py.")
        print("\n".join(table()))
    elif argv[0] == "records":
        for x, y, c in SHAPES[argv[1]]([int(v) for v in argv[2:]]):
            print(x, y, c)
    elif argv[0] == "composite":
        pixels = composite(*composite_args([int(v) for v in argv[1:]]))
        for row in pixels:
            print(" ".join("%02X%02X%02X%02X" % (px[0], px[1], px[2], px[3]) for px in row))
    else:
        sys.exit("unknown mode " + argv[0])


if __name__ == "__main__":
    main(sys.argv[1:])
