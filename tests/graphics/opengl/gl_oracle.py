#!/usr/bin/env python3
"""Expected vertex arrays of the OpenGL drawer's curved and thick shapes.

Prints one line per array drawn: the mode name, the vertex count and the
x y pairs. Written from the drawing rules: quarter-circle tables with the
angles strictly between 0 and 90 degrees, rings of 4r + 4 points, round
rectangle outlines of 4r + 8 points, line normals turned by 90 degrees and
summed at inner points, feather factors, and the widening passes of bands.
"""
import math
import sys


def quarter(n, r, corner):
    xs, ys = [], []
    for k in range(n):
        t = (k + 1) * (math.pi / 2) / (n + 1)
        if corner:
            xs.append(r - r * math.cos(t))
            ys.append(r - r * math.sin(t))
        else:
            xs.append(r * math.sin(t))
            ys.append(r * math.cos(t))
    return xs, ys


def ring(cx, cy, n, r):
    ax, ay = quarter(n, r, False)
    pts = [(0, -r)] + [(ax[k], -ay[k]) for k in range(n)]
    pts += [(r, 0)] + [(ay[k], ax[k]) for k in range(n)]
    pts += [(0, r)] + [(-ax[k], ay[k]) for k in range(n)]
    pts += [(-r, 0)] + [(-ay[k], -ax[k]) for k in range(n)]
    return [(cx + x, cy + y) for x, y in pts]


def round_rect(x1, y1, x2, y2, r):
    ax, ay = quarter(r, r, True)
    n = r
    pts = [(x1, y1 + r)] + [(x1 + ax[k], y1 + ay[k]) for k in range(n)] + [(x1 + r, y1)]
    pts += [(x2 - r, y1)] + [(x2 - ay[k], y1 + ax[k]) for k in range(n)] + [(x2, y1 + r)]
    pts += [(x2, y2 - r)] + [(x2 - ax[k], y2 - ay[k]) for k in range(n)] + [(x2 - r, y2)]
    pts += [(x1 + r, y2)] + [(x1 + ay[k], y2 - ax[k]) for k in range(n)] + [(x1, y2 - r)]
    return pts


def unit(x, y):
    length = max(math.hypot(x, y), 1e-10)
    return x / length, y / length


def normals(pts, h):
    n = len(pts)
    d = [None] * n
    for i in range(1, n):
        d[i] = unit(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1])
    d[0] = d[1]
    m = [(-y, x) for x, y in d]
    out = list(m)
    for i in range(1, n - 1):
        s = (m[i][0] + m[i + 1][0], m[i][1] + m[i + 1][1])
        out[i] = unit(*s) if abs(s[0]) + abs(s[1]) > 0.5 else m[i]
    return [(x * h, y * h) for x, y in out]


def emit(mode, pts):
    print(mode, len(pts), " ".join("%.6f %.6f" % p for p in pts))


def fill_circle(cx, cy, r):
    inner = ring(cx, cy, r, r - 0.5)
    outer = ring(cx, cy, r, r + 0.5)
    emit("polygon", inner)
    strip = []
    for i in range(len(inner) + 1):
        j = i % len(inner)
        strip += [inner[j], outer[j]]
    emit("strip", strip)


def thick_line(pts, w, ox, oy):
    pts = [(x + ox, y + oy) for x, y in pts]
    h = w * 0.5 - 0.5
    f = (h + 1) / h
    m = normals(pts, h)
    for side in (1, -1):
        strip = []
        for (x, y), (nx, ny) in zip(pts, m):
            strip += [(x + side * nx * f, y + side * ny * f), (x + side * nx, y + side * ny)]
        emit("strip", strip)
    core = []
    for (x, y), (nx, ny) in zip(pts, m):
        core += [(x + nx, y + ny), (x - nx, y - ny)]
    emit("strip", core)


def band(pts, w, ox, oy):
    pts = [(x + ox, y + oy) for x, y in pts]
    h = w * 0.5 - 0.5
    top = [y - h for _, y in pts]
    bottom = [y + h for _, y in pts]
    n = len(pts)
    for k in range(2, w + 1):
        if k % 2 == 0:
            order, neighbour = range(n - 1, 0, -1), -1
        else:
            order, neighbour = range(0, n - 1), 1
        for i in order:
            top[i] = min(top[i], top[i + neighbour])
            bottom[i] = max(bottom[i], bottom[i + neighbour])
    m = normals(pts, 1.0)
    upper, lower, core = [], [], []
    for i, (x, _) in enumerate(pts):
        upper += [(x, top[i]), (x - m[i][0], top[i] - m[i][1])]
        lower += [(x, bottom[i]), (x + m[i][0], bottom[i] + m[i][1])]
        core += [(x, top[i]), (x, bottom[i])]
    emit("strip", upper)
    emit("strip", lower)
    emit("strip", core)


def main():
    case = sys.argv[1]
    if case == "circle":
        fill_circle(10, 10, 3)
    elif case == "roundrect":
        emit("loop", round_rect(2, 3, 20, 15, 4))
    elif case == "ring":
        emit("loop", ring(5, 6, 7, 7))
    elif case == "thick":
        thick_line([(0, 0), (10, 0), (10, 10), (20, 10), (0, 10)], 4, 1, 2)
    elif case == "band":
        band([(0, 5), (1, 5), (2, 12), (3, 12), (4, 6), (5, 6)], 5, 3, 1)


main()
