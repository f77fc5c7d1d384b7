#!/usr/bin/python3
"""Expected results of the sixteen colour operations, in pure integer python.

Each output line is one case:
    op form pixel colour weight result
op 1..16; form "c" (coverage: colour is the drawing colour, weight the
coverage) or "a" (blit: colour is the source pixel, weight the constant
alpha); pixel, colour and result are 0xAARRGGBB words in hexadecimal.
"""

import random
import sys


def tdiv(a, b):
    """Integer division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def clamp(v):
    return max(0, min(255, v))


def get_hsv(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    if mx == mn:
        return 0, 0, mx
    d = mx - mn
    s = tdiv(d * 255, mx)
    if r == mx:
        h = tdiv((g - b) * 255, 6 * d)
    elif g == mx:
        h = tdiv((b - r) * 255, 6 * d) + 85
    else:
        h = tdiv((r - g) * 255, 6 * d) - 86
    return h % 256, s, mx


def set_hsv(h, s, v):
    if s == 0:
        return v, v, v
    t = h * 1530 // 255
    sector, f = t >> 8, t & 255
    lo = ((255 - s) * (v + 1)) >> 8
    q = ((255 - (((s + 1) * f) >> 8)) * (v + 1)) >> 8
    u = ((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8
    return [(v, u, lo), (q, v, lo), (lo, v, u), (lo, q, v), (u, lo, v), (v, lo, q)][sector]


def blend(v, p, a):
    return (v * a + p * (255 - a)) >> 8


def rescale(p, t):
    m = max(p)
    if m == 0:
        return [t, t, t]
    return [c * t // m for c in p]


def apply(op, pixel, e, a):
    """pixel and e as [r, g, b, alpha]; a the effective alpha. Returns the new pixel."""
    pr, pg, pb, pa = pixel
    p = [pr, pg, pb]
    s = e[:3]
    if op == 3:
        return s + [a]
    if op == 4:
        if pa == 0:
            return s + [a]
        return [blend(s[i], p[i], a) for i in range(3)] + [min(255, pa + a)]
    if op == 5:
        _, sp, vp = get_hsv(*p)
        hs, ss, _ = get_hsv(*s)
        t = set_hsv(hs, ((ss + 1) * sp) >> 8, vp)
        return [blend(t[i], p[i], a) for i in range(3)] + [pa]
    if op == 9:
        d = ((max(s) + 1) * a) >> 8
        return rescale(p, min(255, max(p) + d)) + [pa]
    if op == 10:
        d = ((256 - max(s)) * a) >> 8
        return rescale(p, max(0, max(p) - d)) + [pa]

    def channel(pc, sc):
        if op == 1:
            return blend(sc, pc, a)
        if op == 2:
            return blend((sc * (pc + 1)) >> 8, pc, a)
        if op == 6:
            return blend(255 - pc, pc, a)
        if op == 7:
            return min(255, pc + (((sc + 1) * a) >> 8))
        if op == 8:
            return max(0, pc - (((sc + 1) * a) >> 8))
        if op == 11:
            return blend(max(0, sc - pc), pc, a)
        if op == 12:
            return blend(clamp(tdiv((4335 - 16 * sc) * (pc - 127), 255) + 127), pc, a)
        if op == 13:
            return blend(clamp(tdiv(sc * (pc - 127), 255) + 127), pc, a)
        if op == 14:
            d = ((sc + 1) * a) >> 8
            return 255 if d == 255 else clamp(tdiv(pc * 255, 255 - d))
        if op == 15:
            d = ((256 - sc) * a) >> 8
            return 0 if d == 255 else clamp(tdiv((pc - d) * 255, 255 - d))
        if op == 16:
            return (pc + sc) % 256
        raise ValueError(op)

    return [channel(p[i], s[i]) for i in range(3)] + [pa]


def word(c):
    r, g, b, a = c
    return "%08X" % (a << 24 | r << 16 | g << 8 | b)


def case(op, form, pixel, colour, weight):
    # The effective alpha: the colour's (or source's) alpha scaled by the weight.
    a = ((colour[3] + 1) * weight) >> 8
    result = apply(op, pixel, colour, a)
    return "%d %s %s %s %d %s" % (op, form, word(pixel), word(colour), weight, word(result))


def main():
    rng = random.Random(20261213)
    edges = [0, 1, 127, 128, 254, 255]
    out = [__doc__.strip().splitlines()[0].join(["# ", ""])]
    for op in range(1, 17):
        for form in "ca":
            for p in edges:
                for s in edges:
                    for sa in edges:
                        for w in edges:
                            pixel = [p, rng.randrange(256), edges[(edges.index(p) + 2) % 6],
                                     rng.choice([0, 255, rng.randrange(256)])]
                            colour = [s, edges[(edges.index(s) + 3) % 6], rng.randrange(256), sa]
                            out.append(case(op, form, pixel, colour, w))
            for _ in range(100):
                pixel = [rng.randrange(256) for _ in range(4)]
                colour = [rng.randrange(256) for _ in range(4)]
                out.append(case(op, form, pixel, colour, rng.randrange(256)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
