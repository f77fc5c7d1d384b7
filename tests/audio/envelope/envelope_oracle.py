"""Expected values of the envelope segment items, computed from each kind's
defining formula, not from its coefficient form.

Usage: envelope_oracle.py SEED. One line per case:

    KIND SOURCE a0 .. a7 | x y x y ... | x left right x left right ...

The eight parameters are (x1, y1, x2, y2, c, 0, 0, 0) for the kinds built from
two points and a curvature, (x1, y1, x2, y2, cx, c, 0, 0) for "Bezier",
(X0, Y0, X1, Y1, X2, Y2, 0, 0) for "Bezier3" (three points), (x1, y1, x2, y2,
m1, m2, 0, 0) for "Cubic", and (x1, y1, x2, y2) for "Linear" and "Constant"
(which ends at x2 with the value y1). SOURCE "formula" lines carry values and
derivatives from the formulas below; "scipy" lines (Cubic: the Hermite spline
of scipy.interpolate) and "roots" lines (Bezier: t from numpy.roots on
x(t) = x) carry values only. Samples next to a jump of a stepped or saw curve,
and where the curve is too steep for one rounding of x, are left out.
Derivatives are the analytic slope where the curve is a polynomial in x, and
a central difference of the formula elsewhere."""
import math
import sys

import numpy
from scipy.interpolate import CubicHermiteSpline

TOLERANCE = 1e-20


def steps(c):
    v = 64.0 * c * c
    f = math.floor(v)
    return max(1, int(f + 1 if v - f >= 0.5 else f))


def direction(y1, y2, c):
    return (y1, y2) if c >= -TOLERANCE else (y2, y1)


def near_integer(v, margin):
    return abs(v - round(v)) < margin


# Each kind: (value, phase or None, analytic derivative or None). Where a
# phase is given, the curve jumps or has a corner where the phase is an
# integer.


def stairs(x1, y1, x2, y2, c, *_):
    n = steps(c)
    w = (x2 - x1) / n
    h = (y2 - y1) / n

    def value(x):
        k = math.trunc((x - x1) / w)
        if x < x2:  # the last step inside the segment is N - 1
            k = min(k, n - 1)
        return y1 + k * h

    return value, lambda x: (x - x1) / w, lambda x: 0.0


def pulses(x1, y1, x2, y2, c, *_):
    q = (x2 - x1) / (2 * steps(c))
    first, second = (y2, y1) if c > TOLERANCE else (y1, y2)

    def value(x):
        return first if math.trunc((x - x1) / q) % 2 == 0 else second

    return value, lambda x: (x - x1) / q, lambda x: 0.0


def saw(x1, y1, x2, y2, c, *_):
    start, end = direction(y1, y2, c)
    k = steps(c) / (x2 - x1)
    return (lambda x: start + (end - start) * math.fmod((x - x1) * k, 1.0)), lambda x: (x - x1) * k, None


def triangles(x1, y1, x2, y2, c, *_):
    start, end = direction(y1, y2, c)
    k = (2 * steps(c) - 1) / (x2 - x1)

    def value(x):
        return start + (end - start) * (1 - abs(math.fmod((x - x1) * k, 2.0) - 1))

    # The corners are kinks: no derivative is taken next to them.
    return value, lambda x: (x - x1) * k, None


def sines(x1, y1, x2, y2, c, *_):
    start, end = direction(y1, y2, c)
    k = (2 * math.pi * steps(c) - math.pi) / (x2 - x1)
    middle, half = (start + end) / 2, (end - start) / 2
    return (lambda x: middle + half * math.sin((x - x1) * k - math.pi / 2)), None, None


def linear(x1, y1, x2, y2, *_):
    s = (y2 - y1) / (x2 - x1)
    return (lambda x: y1 + s * (x - x1)), None, lambda x: s


def constant(x1, y1, *_):
    return (lambda x: y1), None, lambda x: 0.0


def quadratic(x1, y1, x2, y2, c, *_):
    d, dy = x2 - x1, y2 - y1
    m = dy / d * (1 - c)
    a = (dy - m * d) / d**2
    return (lambda x: y1 + m * (x - x1) + a * (x - x1) ** 2), None, lambda x: m + 2 * a * (x - x1)


def quartic_g(c):
    """g and g' of the normalised fourth-order curve."""
    if c > 0:
        return (lambda u: c * u**4 + (1 - c) * u), (lambda u: 4 * c * u**3 + (1 - c))
    return (
        lambda u: c * u**4 - 4 * c * u**3 + 6 * c * u**2 + (1 - 3 * c) * u,
        lambda u: 4 * c * u**3 - 12 * c * u**2 + 12 * c * u + (1 - 3 * c),
    )


def fourth_order(x1, y1, x2, y2, c, *_):
    d, dy = x2 - x1, y2 - y1
    g, dg = quartic_g(c)
    return (lambda x: y1 + dy * g((x - x1) / d)), None, lambda x: dy * dg((x - x1) / d) / d


def double(x1, y1, x2, y2, c, *_):
    mx, my = (x1 + x2) / 2, (y1 + y2) / 2
    left = fourth_order(x1, y1, mx, my, c)[0]
    right = fourth_order(mx, my, x2, y2, -c)[0]
    return (lambda x: left(x) if x < mx else right(x)), None, None


def bezier_points(X0, Y0, X1, Y1, X2, Y2, *_):
    ax = X0 - 2 * X1 + X2

    def y_of_t(t):
        return (Y0 - 2 * Y1 + Y2) * t * t + 2 * (Y1 - Y0) * t + Y0

    def value(x):
        if abs(ax) < 1e-10:
            t = (x - X0) / (X2 - X0)
        else:
            t = (X0 - X1) / ax + math.sqrt(max(0.0, ax * x + X1 * X1 - X0 * X2)) / ax
        return y_of_t(t)

    return value, None, None


def bezier_control(x1, y1, x2, y2, cx, c, *_):
    return (x1 + (x2 - x1) * (cx + 1) / 2, y1 + (y2 - y1) * (c + 1) / 2)


def bezier(x1, y1, x2, y2, cx, c, *_):
    return bezier_points(x1, y1, *bezier_control(x1, y1, x2, y2, cx, c), x2, y2)


def exponencial(x1, y1, x2, y2, c, *_):
    e = math.exp(3 * c)

    def value(x):
        u = max(0.0, (x - x1) / (x2 - x1))  # no real power of u < 0: y1 before x1
        return y1 + (y2 - y1) * (1 - max(0.0, 1 - u**e) ** (1 / e))

    return value, None, None


def cubic(x1, y1, x2, y2, m1, m2, *_):
    d = x2 - x1

    def value(x):
        s = (x - x1) / d
        h00, h10 = 2 * s**3 - 3 * s**2 + 1, s**3 - 2 * s**2 + s
        h01, h11 = -2 * s**3 + 3 * s**2, s**3 - s**2
        return h00 * y1 + h10 * d * m1 + h01 * y2 + h11 * d * m2

    def slope(x):
        s = (x - x1) / d
        return (
            (6 * s**2 - 6 * s) * y1 / d
            + (3 * s**2 - 4 * s + 1) * m1
            + (-6 * s**2 + 6 * s) * y2 / d
            + (3 * s**2 - 2 * s) * m2
        )

    return value, None, slope


KINDS = {
    "Constant": constant,
    "Stairs": stairs,
    "Pulses": pulses,
    "Saw": saw,
    "Triangles": triangles,
    "Sines": sines,
    "Linear": linear,
    "Quadratic": quadratic,
    "FourthOrder": fourth_order,
    "Double": double,
    "Bezier": bezier,
    "Bezier3": bezier_points,
    "Exponencial": exponencial,
    "Cubic": cubic,
}


def parameter_sets(kind, rng):
    """Seeded random segments, then the special curvatures of each kind."""
    sets = []
    specials = [0.0, 1.0, -1.0, 0.5, -0.5, 0.0625]
    for i in range(10 + len(specials)):
        # Near the origin: a curve kept as a polynomial in x loses the digits
        # of (x / width)^degree, and a numeric slope magnifies that by 1e10.
        x1 = rng.uniform(-0.25, 0.25)
        x2 = x1 + rng.uniform(0.5, 1.0)
        y1, y2 = rng.uniform(-1, 1), rng.uniform(-1, 1)
        c = specials[i - 10] if i >= 10 else rng.uniform(-1, 1)
        if kind == "Bezier":
            cx = [0.0, 1e-12, -1e-12, 1.0, -1.0, 0.3][i - 10] if i >= 10 else rng.uniform(-1, 1)
            sets.append([x1, y1, x2, y2, cx, c, 0, 0])
        elif kind == "Bezier3":
            control_x = x1 + (x2 - x1) * rng.uniform(0, 1)
            if i == 10:
                control_x = (x1 + x2) / 2  # x linear in t
            sets.append([x1, y1, control_x, rng.uniform(-1.5, 1.5), x2, y2, 0, 0])
        elif kind == "Cubic":
            sets.append([x1, y1, x2, y2, rng.uniform(-3, 3), rng.uniform(-3, 3), 0, 0])
        else:
            sets.append([x1, y1, x2, y2, c, 0, 0, 0])
    return sets


def span(kind, a):
    return (a[0], a[4]) if kind == "Bezier3" else (a[0], a[2])


def grid(kind, a, rng):
    x1, x2 = span(kind, a)
    u = numpy.concatenate([numpy.linspace(-0.05, 1.05, 45), rng.uniform(-0.05, 1.05, 20)])
    return [x1 + (x2 - x1) * v for v in u]


def steep(value, x):
    """Where one rounding of x moves the curve by more than 1e-10 (the
    exponential curve's vertical end for c > 0), no two evaluations agree."""
    h = 1e-13 * (1 + abs(x))
    return max(abs(value(x + h) - value(x)), abs(value(x - h) - value(x))) > 1e-10


def format_numbers(values):
    return " ".join("%.17g" % v for v in values)


def emit(kind, source, a, pairs, derivatives=()):
    print(kind, source, format_numbers(a), "|", format_numbers(v for p in pairs for v in p), "|",
          format_numbers(v for d in derivatives for v in d))


def derivative_points(kind, a, value, phase, slope, rng):
    x1, x2 = span(kind, a)
    points = []
    for u in rng.uniform(0.1, 0.9, 8):
        x = x1 + (x2 - x1) * u
        h = 1e-7 * (x2 - x1)
        if phase and near_integer(phase(x), 1e-3):
            continue
        if slope:
            d = slope(x)
        else:
            d = (value(x + h) - value(x - h)) / (2 * h)
        points.append((x, d, d))
    return points


def main():
    rng = numpy.random.default_rng(int(sys.argv[1]))
    for kind, make in KINDS.items():
        for a in parameter_sets(kind, rng):
            value, phase, slope = make(*a)
            xs = grid(kind, a, rng)
            if phase and kind != "Triangles":
                xs = [x for x in xs if not near_integer(phase(x), 1e-7)]
            xs = [x for x in xs if not steep(value, x)]
            emit(kind, "formula", a, [(x, value(x)) for x in xs], derivative_points(kind, a, value, phase, slope, rng))
            x1, x2 = span(kind, a)
            inside = [x for x in xs if x1 <= x <= x2]
            if kind == "Cubic":
                spline = CubicHermiteSpline([x1, x2], [a[1], a[3]], [a[4], a[5]])
                emit(kind, "scipy", a, [(x, float(spline(x))) for x in xs])
            if kind in ("Bezier", "Bezier3"):
                X0, Y0, X1, Y1, X2, Y2 = a[:6] if kind == "Bezier3" else (a[0], a[1], *bezier_control(*a), a[2], a[3])
                if abs(X0 - 2 * X1 + X2) < 1e-10 or min(X1 - X0, X2 - X1) < 0.05 * (X2 - X0):
                    continue  # the root finder needs a curve whose x is not steep in t
                pairs = []
                for x in inside:
                    roots = numpy.roots([X0 - 2 * X1 + X2, 2 * (X1 - X0), X0 - x])
                    t = min(roots.real, key=lambda r: abs(r - 0.5))
                    pairs.append((x, (Y0 - 2 * Y1 + Y2) * t * t + 2 * (Y1 - Y0) * t + Y0))
                emit(kind, "roots", a, pairs)


if __name__ == "__main__":
    main()
