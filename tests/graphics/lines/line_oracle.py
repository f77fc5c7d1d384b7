#!/usr/bin/env python3
"""Expected pixel sequences of the integer and the sampled double line.

Written from the stepping and sampling rules alone. Each output line is one
case: kind, clip rectangle, points, '|', then the functor calls in order as
'x y coverage' separated by ';'. Doubles are printed so that they read back
exactly.
"""
import random
import struct
import sys

END_SLACK = struct.unpack('f', struct.pack('f', 1.2e-38))[0]


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def codes(x, y, clip):
    l, t, r, b = clip
    return (1 if x < l else 0) | (2 if x > r else 0) | (4 if y < t else 0) | (8 if y > b else 0)


def clip_segment(clip, p, q, div):
    """Region-code clipping of p-q, the left end first; div divides."""
    l, t, r, b = clip
    (x0, y0), (x1, y1) = p, q
    if x0 > x1:
        x0, y0, x1, y1 = x1, y1, x0, y0
    c0, c1 = codes(x0, y0, clip), codes(x1, y1, clip)
    if c0 & c1:
        return None
    u = c0 | c1
    if u & 1:
        y0 = div((y1 - y0) * (l - x0), x1 - x0) + y0
        x0 = l
    if u & 2:
        y1 = y1 - div((y1 - y0) * (x1 - r), x1 - x0)
        x1 = r
    c0, c1 = codes(x0, y0, clip), codes(x1, y1, clip)
    if c0 & c1:
        return None
    u = c0 | c1
    if u & 4:
        if y0 < t:
            x0 = div((t - y0) * (x1 - x0), y1 - y0) + x0
            y0 = t
        else:
            x1 = div((t - y1) * (x1 - x0), y1 - y0) + x1
            y1 = t
    if u & 8:
        if y0 > b:
            x0 = x0 - div((x1 - x0) * (y0 - b), y1 - y0)
            y0 = b
        else:
            x1 = x1 - div((x1 - x0) * (y1 - b), y1 - y0)
            y1 = b
    return (x0, y0), (x1, y1)


def clip_int(clip, p, q):
    l, t, r, b = clip
    if r < l or b < t:
        return None
    return clip_segment(clip, p, q, tdiv)


def clip_double(clip, p, q):
    l, t, r, b = (float(v) for v in clip)
    if r <= l + 1e-20 or b <= t + 1e-20:
        return None
    return clip_segment((l, t, r, b), p, q, lambda a, c: a / c)


def inside(clip, x, y):
    l, t, r, b = clip
    return l <= x <= r and t <= y <= b


def sign(v):
    return (v > 0) - (v < 0)


def line_int(clip, p, q, out):
    c = clip_int(clip, p, q)
    if c is None:
        return
    (x0, y0), (x1, y1) = c
    dx, dy = x1 - x0, y1 - y0

    def emit(x, y, cov):
        if inside(clip, x, y):
            out.append((x, y, cov))

    if abs(dx) > abs(dy):
        big, small = abs(dx), abs(dy)
        step_major, step_minor = (sign(dx), 0), (0, sign(dy))
    else:
        big, small = abs(dy), abs(dx)
        step_major, step_minor = (0, sign(dy)), (sign(dx), 0)
    if big != 0:
        mx, my = x0, y0
        e, f = -big, 0
        for _ in range(big):
            qv = tdiv(f, 2 * big)
            emit(mx, my, 255 - abs(qv))
            if qv != 0:
                s = 1 if qv > 0 else -1
                emit(mx + s * step_minor[0], my + s * step_minor[1], abs(qv))
            e += 2 * small
            f += 512 * small
            if e >= 0:
                e -= 2 * big
                f -= 512 * big
                mx += step_minor[0]
                my += step_minor[1]
            mx += step_major[0]
            my += step_major[1]
        assert (mx, my) == (x1, y1)
    emit(x1, y1, 255)


def sample(clip, x, y, out):
    ix, iy = int(x), int(y)
    fx = int((x - ix) * 255.0) % 256
    fy = int((y - iy) * 255.0) % 256
    for px, py, cov in ((ix + 1, iy + 1, (fy * (fx + 1)) >> 8),
                        (ix + 1, iy, ((255 - fy) * (fx + 1)) >> 8),
                        (ix, iy + 1, (fy * (256 - fx)) >> 8),
                        (ix, iy, ((255 - fy) * (256 - fx)) >> 8)):
        if cov != 0 and inside(clip, px, py):
            out.append((px, py, cov))


def line_double(clip, p, q, out):
    c = clip_double(clip, p, q)
    if c is None:
        return
    (x0, y0), (x1, y1) = c
    dx, dy = x1 - x0, y1 - y0
    length = (dx * dx + dy * dy) ** 0.5
    if length == 0.0:
        ux, uy = 1.0, dy
    else:
        r = 1.0 / length
        ux, uy = r * dx, r * dy
    if abs(ux) < 0.001:
        if y0 > y1:
            x0, y0, x1, y1 = x1, y1, x0, y0
            ux, uy = -ux, -uy
        x, y = x0, y0
        while y <= y1 + END_SLACK:
            sample(clip, x, y, out)
            x += ux
            y += uy
    else:
        x, y = x0, y0
        while x <= x1 + END_SLACK:
            sample(clip, x, y, out)
            x += ux
            y += uy


def poly(kind, clip, points, out):
    """Point-adding from the first point on; equal points draw nothing."""
    cur = points[0]
    for p in points[1:]:
        if kind == 'int':
            differ = p != cur
        else:
            differ = abs(p[0] - cur[0]) >= 1e-20 or abs(p[1] - cur[1]) >= 1e-20
        if differ:
            (line_int if kind == 'int' else line_double)(clip, cur, p, out)
            cur = p


def random_clip(rng):
    if rng.random() < 0.05:
        # One column or one row wide, or inverted.
        x = rng.randint(0, 60)
        y = rng.randint(0, 60)
        return rng.choice([(x, y, x, y + 20), (x, y, x + 20, y), (x, y, x - 1, y + 5)])
    x1, y1 = rng.randint(0, 30), rng.randint(0, 30)
    return (x1, y1, rng.randint(x1 + 30, 99), rng.randint(y1 + 30, 99))


def random_double(rng):
    pick = rng.random()
    if pick < 0.2:
        return float(rng.randint(-20, 120))
    if pick < 0.3:
        return rng.randint(-20, 120) + 0.5
    return rng.uniform(-20.0, 120.0)


def near_clip(rng, clip):
    # Mostly around the clip rectangle, so that most lines cross it.
    if rng.random() < 0.3:
        return (rng.randint(-20, 120), rng.randint(-20, 120))
    return (rng.randint(clip[0] - 10, clip[2] + 10), rng.randint(clip[1] - 10, clip[3] + 10))


def fmt_point(p):
    return '%r %r' % p


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(seed)
    lines = []
    for _ in range(count):
        clip = random_clip(rng)
        p = near_clip(rng, clip)
        q = near_clip(rng, clip) if rng.random() < 0.9 else p
        out = []
        line_int(clip, p, q, out)
        lines.append(('int', clip, [p, q], out))
    for i in range(count):
        clip = random_clip(rng)
        p = (random_double(rng), random_double(rng))
        if i % 5 == 0:
            # Steep enough for the walk along y.
            q = (p[0] + rng.uniform(-0.05, 0.05), random_double(rng))
        else:
            q = (random_double(rng), random_double(rng))
        out = []
        line_double(clip, p, q, out)
        lines.append(('double', clip, [p, q], out))
    for kind in ('polyint', 'polydouble'):
        for _ in range(count // 4):
            clip = random_clip(rng)
            pts = []
            for _ in range(rng.randint(1, 6)):
                if pts and rng.random() < 0.15:
                    pts.append(pts[-1])
                elif kind == 'polyint':
                    pts.append((rng.randint(-20, 120), rng.randint(-20, 120)))
                else:
                    pts.append((random_double(rng), random_double(rng)))
            out = []
            poly('int' if kind == 'polyint' else 'double', clip, pts, out)
            lines.append((kind, clip, pts, out))
    for kind, clip, pts, out in lines:
        head = '%s %d %d %d %d %d %s' % ((kind,) + tuple(clip) + (len(pts), ' '.join(fmt_point(p) for p in pts)))
        body = ';'.join('%d %d %d' % c for c in out)
        print(head + ' | ' + body)


if __name__ == '__main__':
    main()
