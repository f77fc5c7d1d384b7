#!/usr/bin/python3
"""Independent model of the stretching blits, written from their rules alone:
single precision emulated by rounding to a 32-bit float after every
operation, the bilinear sampler with byte weights, and the Copy and
Alphablend pixel rules with a constant alpha.

Prints seeded random cases, each as a header line and a line of the target's
pixels after the blit (one AARRGGBB word per pixel, rows from the top):

    kind op alpha seed srcW srcH tgtW tgtH clip(x1 y1 x2 y2) dst(4) src(4)

kind S is StretchBlt, H StretchBltH, V StretchBltV, Z the scaled copy of the
whole source into a target of the given size (dst, src and clip unused).
Source pixels, then target pixels, come from the generator
x = x * 214013 + 2531011 (mod 2^32), one byte (x >> 16) & 255 per channel
in the order B, G, R, A, started at the seed.

Usage: stretch_oracle.py > tests/data/kernels/stretch_oracle.txt
"""
import math
import random
import struct

INT64_LIMIT = 1 << 62


def f32(v):
    """v rounded to the nearest 32-bit float."""
    try:
        return struct.unpack("<f", struct.pack("<f", v))[0]
    except OverflowError:
        return math.copysign(math.inf, v)


def trunc(v):
    """Truncation toward zero, NaN as 0, limited to +-2^62."""
    if math.isnan(v):
        return 0
    if v >= INT64_LIMIT:
        return INT64_LIMIT
    if v <= -INT64_LIMIT:
        return -INT64_LIMIT
    return math.trunc(v)


class Generator:
    def __init__(self, seed):
        self.x = seed & 0xFFFFFFFF

    def byte(self):
        self.x = (self.x * 214013 + 2531011) & 0xFFFFFFFF
        return (self.x >> 16) & 255


def make_bitmap(gen, w, h):
    """Rows of [b, g, r, a] pixels; some alphas forced to 0 and 255."""
    rows = []
    for _ in range(h):
        row = []
        for _ in range(w):
            b, g, r, a = gen.byte(), gen.byte(), gen.byte(), gen.byte()
            if a < 40:
                a = 0
            elif a > 215:
                a = 255
            row.append([b, g, r, a])
        rows.append(row)
    return rows


def tap(v, size):
    """First pixel index and byte weight of a sample at v (0 <= v <= size - 1)."""
    i = trunc(v)
    if i < 0:
        i = 0
    if size > 1 and i >= size - 1:
        i = size - 2
    # The weight product is taken in double precision, as the colour mix does.
    w = trunc(f32(v - i) * 255.0) % 256
    return i, w


def mix(p, q, t):
    return [(p[c] * (255 - t) + q[c] * t) >> 8 for c in range(4)]


def sample(src, fx, fy):
    h, w = len(src), len(src[0])
    ix, tx = tap(fx, w)
    iy, ty = tap(fy, h)
    p = src[iy][ix]
    top = mix(p, src[iy][ix + 1], tx) if w > 1 else p
    if h > 1:
        bottom = mix(src[iy + 1][ix], src[iy + 1][ix + 1], tx) if w > 1 else src[iy + 1][ix]
    else:
        bottom = p
    return mix(top, bottom, ty)


def apply(op, alpha, pixel, s):
    a = ((s[3] + 1) * alpha) >> 8
    if op == 3:
        pixel[:] = [s[0], s[1], s[2], a]
    else:
        for c in range(3):
            pixel[c] = (s[c] * a + pixel[c] * (255 - a)) >> 8


class Axis:
    """One stretched axis: destination d1..d2 mapped onto source s1..s2,
    cut to the clip c1..c2 and to a source of the given size."""

    def __init__(self, d1, d2, s1, s2, c1, c2, size):
        step = f32(f32(s2 - s1) / f32(d2 - d1)) if d2 != d1 else 0.0
        inv = f32(1.0 / step) if step != 0.0 else 0.0
        a, b = d1, d2
        if a < c1:
            s1 = f32(s1 + f32(f32(c1 - a) * step))
            a = c1
        if s1 < 0:
            # The first destination pixel whose position reaches 0; never past b + 1.
            a = min(a - trunc(f32(s1 * inv)), b + 1)
            s1 = 0.0
        if b > c2:
            s2 = f32(s2 - f32(f32(b - c2) * step))
            b = c2
        if s2 >= f32(size):
            b = min(a + trunc(f32(f32(f32(size - 1) - s1) * inv)), b)
        self.first, self.last, self.start, self.step = a, b, s1, step
        self.limit = f32(size - 1)
        # A start a whole pixel past the source reads nothing.
        self.empty = b < a or s1 >= f32(size)

    def position(self, i):
        v = f32(f32(f32(i - self.first) * self.step) + self.start)
        return min(v, self.limit)


def repeat_range(d1, d2, c1, c2, s1, s2, size):
    """The repeated axis: first and last destination index, first source
    index and count of the repeated source range."""
    first, last = max(d1, c1), min(d2, c2)
    s1 = max(s1, 0)
    if s2 >= size:
        s2 = size - 1
    return first, last, s1, s2 - s1 + 1


def stretch(kind, op, alpha, src, tgt, clip, dst, sr):
    h, w = len(src), len(src[0])
    x1, y1, x2, y2 = dst
    sx1, sy1, sx2, sy2 = sr
    # The scaled axes compare their coordinates as converted to single precision.
    fx1, fx2 = (sx1, sx2) if kind == "V" else (f32(sx1), f32(sx2))
    fy1, fy2 = (sy1, sy2) if kind == "H" else (f32(sy1), f32(sy2))
    if x1 > x2 or y1 > y2 or fx1 > fx2 or fy1 > fy2 or w == 0 or h == 0:
        return
    if kind == "S":
        ax = Axis(x1, x2, fx1, fx2, clip[0], clip[2], w)
        ay = Axis(y1, y2, fy1, fy2, clip[1], clip[3], h)
        if ax.empty or ay.empty:
            return
        for y in range(ay.first, ay.last + 1):
            fy = ay.position(y)
            for x in range(ax.first, ax.last + 1):
                apply(op, alpha, tgt[y][x], sample(src, ax.position(x), fy))
    elif kind == "H":
        ax = Axis(x1, x2, fx1, fx2, clip[0], clip[2], w)
        first, last, r0, rows = repeat_range(y1, y2, clip[1], clip[3], sy1, sy2, h)
        if ax.empty or last < first or rows < 1:
            return
        for y in range(first, last + 1):
            fy = f32(r0 + (y - y1) % rows)
            for x in range(ax.first, ax.last + 1):
                apply(op, alpha, tgt[y][x], sample(src, ax.position(x), fy))
    else:
        ay = Axis(y1, y2, fy1, fy2, clip[1], clip[3], h)
        first, last, c0, columns = repeat_range(x1, x2, clip[0], clip[2], sx1, sx2, w)
        if ay.empty or last < first or columns < 1:
            return
        for y in range(ay.first, ay.last + 1):
            fy = ay.position(y)
            for x in range(first, last + 1):
                fx = f32(c0 + (x - x1) % columns)
                apply(op, alpha, tgt[y][x], sample(src, fx, fy))


def word(p):
    return "%02X%02X%02X%02X" % (p[3], p[2], p[1], p[0])


def ordered(rng, lo, hi):
    a, b = rng.randint(lo, hi), rng.randint(lo, hi)
    return (a, b) if a <= b else (b, a)


def make_case(rng, kind):
    sw, sh = rng.randint(1, 9), rng.randint(1, 9)
    tw, th = 12, 10
    seed = rng.randrange(1 << 32)
    op = rng.choice([1, 3])
    alpha = rng.choice([255, 255, 128, 0, rng.randint(1, 254)])
    if kind == "Z":
        return (kind, 3, 255, seed, sw, sh, rng.randint(1, 14), rng.randint(1, 12), (0, 0, 0, 0),
                (0, 0, 0, 0), (0, 0, 0, 0))
    cx1, cx2 = ordered(rng, 0, tw - 1)
    cy1, cy2 = ordered(rng, 0, th - 1)
    if rng.random() < 0.5:
        cx1, cy1, cx2, cy2 = 0, 0, tw - 1, th - 1
    dx1, dx2 = ordered(rng, -4, tw + 3)
    dy1, dy2 = ordered(rng, -4, th + 3)
    sx1, sx2 = ordered(rng, -2, sw + 1)
    sy1, sy2 = ordered(rng, -2, sh + 1)
    roll = rng.random()
    if roll < 0.1:
        dx2 = dx1  # one pixel wide
    elif roll < 0.2:
        dy2 = dy1
    elif roll < 0.3:
        sx1, sx2 = 0, sw - 1
        sy1, sy2 = 0, sh - 1
    elif roll < 0.35:
        # Far-off destinations and source rectangles beyond single precision.
        dx1 = -(1 << 31) + rng.randint(0, 5)
        sx1, sx2 = -(1 << 25) - rng.randint(0, 7), sw - 1
    elif roll < 0.4:
        dx1, dx2 = sx1 * 3, (1 << 31) - 1
    elif roll < 0.43:
        sx1, sx2 = sx2, sx1 - 1  # inverted source
    return (kind, op, alpha, seed, sw, sh, tw, th, (cx1, cy1, cx2, cy2), (dx1, dy1, dx2, dy2),
            (sx1, sy1, sx2, sy2))


def run_case(case):
    kind, op, alpha, seed, sw, sh, tw, th, clip, dst, sr = case
    gen = Generator(seed)
    src = make_bitmap(gen, sw, sh)
    tgt = make_bitmap(gen, tw, th)
    if kind == "Z":
        if (tw, th) == (sw, sh):
            return src  # the same size is a plain copy
        stretch("S", 3, 255, src, tgt, (0, 0, tw - 1, th - 1), (0, 0, tw - 1, th - 1),
                (0, 0, sw - 1, sh - 1))
    else:
        stretch(kind, op, alpha, src, tgt, clip, dst, sr)
    return tgt


def main():
    rng = random.Random(20261213)
    for kind, count in (("S", 48), ("H", 16), ("V", 16), ("Z", 6)):
        done = 0
        while done < count:
            case = make_case(rng, kind)
            gen = Generator(case[3])
            make_bitmap(gen, case[4], case[5])
            before = make_bitmap(gen, case[6], case[7])
            after = run_case(case)
            # Mostly cases that draw; a few that draw nothing keep the early exits honest.
            if after == before and rng.random() > 0.15:
                continue
            done += 1
            kind_, op, alpha, seed, sw, sh, tw, th, clip, dst, sr = case
            fields = [kind_, op, alpha, seed, sw, sh, tw, th, *clip, *dst, *sr]
            print(" ".join(str(v) for v in fields))
            print(" ".join(word(p) for row in after for p in row))


if __name__ == "__main__":
    main()
