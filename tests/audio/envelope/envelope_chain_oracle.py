"""Expected values of whole envelopes without smoothing areas, from the
segment formulas of envelope_oracle.py.

Usage: envelope_chain_oracle.py SEED COUNT. One line per random envelope:

    n x y type c cx ... | x0 dx v0 v1 ... | x0 dx v0 ... v8191 | x v x v ...

The first grid has 1000 samples (Render), the second 8192 (RenderTable); a
sample whose value no two evaluations need agree on (next to a jump, a point
or a vertical curve) is "nan". The last part lists x, value pairs in random
order. A "Smooth 1" segment's neighbours are kinds whose slope is exact, so
that the expected slopes are exact too."""
import math
import os
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import envelope_oracle as kinds  # noqa: E402

SMOOTH1, SMOOTH2, STAIRS = 5, 6, 7
EXACT_SLOPE = (0, 1, 7, 8)  # Quadratic, FourthOrder, Stairs, Pulses (or their lines and constants)


def random_envelope(rng):
    n = int(rng.integers(2, 10))
    xs = numpy.cumsum(rng.uniform(0.03, 0.3, n)) - 0.2
    ys = list(rng.uniform(-1, 1, n))
    types = [int(t) for t in rng.integers(0, 12, n)]
    cs, cxs = [], []
    for i in range(n):
        if i > 0 and rng.uniform() < 0.1:
            ys[i] = ys[i - 1]
        c = 0.0 if rng.uniform() < 0.15 else float(rng.uniform(-1, 1))
        cs.append(c)
        cxs.append(0.0 if rng.uniform() < 0.3 else float(rng.uniform(-1, 1)))
    for i in range(n - 1):
        if types[i] == SMOOTH1:
            if i > 0 and types[i - 1] not in EXACT_SLOPE:
                types[i - 1] = 0
            if types[i + 1] not in EXACT_SLOPE + (SMOOTH1, SMOOTH2):
                types[i + 1] = 0
    return [(float(xs[i]), float(ys[i]), types[i], cs[i], cxs[i]) for i in range(n)]


def averaged_slope(a, b, c):
    if abs(a[0] - b[0]) < 1e-6 or abs(b[0] - c[0]) < 1e-6:
        return 0.0
    if not min(a[1], c[1]) < b[1] - 1e-20:
        return 0.0
    return ((b[1] - a[1]) / (b[0] - a[0]) + (c[1] - b[1]) / (c[0] - b[0])) / 2


def segment(points, i, built):
    """(value, phase, slope) of the segment from point i to point i + 1."""
    x1, y1, t, c, cx = points[i]
    x2, y2 = points[i + 1][:2]
    if t == STAIRS:
        return kinds.constant(x1, y1) if kinds.steps(c) <= 1 else kinds.stairs(x1, y1, x2, y2, c)
    if t in (8, 9, 10, 11):
        return (kinds.pulses, kinds.saw, kinds.triangles, kinds.sines)[t - 8](x1, y1, x2, y2, c)
    if t == SMOOTH1:
        m1 = built[i - 1][2](x1) if i > 0 else 0.0
        m2 = 0.0
        if i + 2 < len(points) and points[i + 1][2] not in (SMOOTH1, SMOOTH2):
            m2 = segment(points, i + 1, built)[2](x2)
        return kinds.cubic(x1, y1, x2, y2, m1, m2)
    if t == SMOOTH2:
        p = [points[max(0, min(k, len(points) - 1))][:2] for k in (i - 1, i, i + 1, i + 2)]
        return kinds.cubic(x1, y1, x2, y2, averaged_slope(*p[0:3]), averaged_slope(*p[1:4]))
    if abs(y1 - y2) < 1e-20:
        return kinds.constant(x1, y1)
    if c == 0 and (t != 3 or cx == 0):
        return kinds.linear(x1, y1, x2, y2)
    if t == 3:
        return kinds.bezier(x1, y1, x2, y2, cx, c)
    return (kinds.quadratic, kinds.fourth_order, kinds.exponencial, None, kinds.double)[t](x1, y1, x2, y2, c)


def chain(points):
    built = []
    for i in range(len(points) - 1):
        built.append(segment(points, i, built))
    xs = [p[0] for p in points]

    def evaluate(x):
        """The value at x, or nan where it is not well defined."""
        if min(abs(x - p) for p in xs) < 1e-7:
            return math.nan
        if x < xs[0]:
            return points[0][1]
        if x >= xs[-1]:
            return points[-1][1]
        i = max(k for k in range(len(xs)) if xs[k] <= x)
        value, phase, _ = built[i]
        if phase and kinds.near_integer(phase(x), 1e-7):
            return math.nan
        if kinds.steep(value, x):
            return math.nan
        return value(x)

    return evaluate


def grid(points, evaluate, count):
    x0 = points[0][0] - 0.05
    dx = (points[-1][0] + 0.05 - x0) / count
    return [x0, dx] + [evaluate(x0 + k * dx) for k in range(count)]


def main():
    rng = numpy.random.default_rng(int(sys.argv[1]))
    for _ in range(int(sys.argv[2])):
        points = random_envelope(rng)
        evaluate = chain(points)
        xs = rng.uniform(points[0][0] - 0.1, points[-1][0] + 0.1, 200)
        pairs = [v for x in xs for v in (x, evaluate(x))]
        print(
            len(points),
            kinds.format_numbers(v for p in points for v in p),
            "|",
            kinds.format_numbers(grid(points, evaluate, 1000)),
            "|",
            kinds.format_numbers(grid(points, evaluate, 8192)),
            "|",
            kinds.format_numbers(pairs),
        )


main()
