#!/usr/bin/env python3
"""Expected pixels of the scan-line polygon fill.

Written from the edge, sorting and span rules alone; python integers never
wrap, so the 16.16 positions are exact for any vertex. Each output line is
one case: kind, clip rectangle, offset, vertex count, vertices, '|', then the
painted pixels in painting order, runs of neighbours on one row joined, as
'y x0 x1' separated by ';'.
"""
import math
import random
import sys


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


class Edge:
    def __init__(self, x1, y1, x2, y2):
        if y1 <= y2:
            self.x_top, self.y_top, self.x_bottom, self.y_bottom, self.direction = x1, y1, x2, y2, 1
        else:
            self.x_top, self.y_top, self.x_bottom, self.y_bottom, self.direction = x2, y2, x1, y1, -1
        self.x = self.compute_x(self.y_top)

    def compute_x(self, y):
        if self.y_bottom == self.y_top:
            return self.x_top * 65536
        return self.x_top * 65536 + tdiv((self.x_bottom - self.x_top) * (y - self.y_top) * 65536,
                                         self.y_bottom - self.y_top)

    def ceil_x(self):
        return (self.x + 65535) >> 16

    def floor_x(self):
        return self.x >> 16

    def weight(self, y):
        return self.direction if y in (self.y_top, self.y_bottom) else 2 * self.direction


def fill_edges(clip, edges, out):
    if not edges:
        return
    edges.sort(key=lambda e: (e.y_top, e.x, e.x_bottom, e.x_top))
    y = edges[0].y_top
    active = [e for e in edges if e.y_top == y]
    nxt = len(active)
    left, top, right, bottom = clip
    while active:
        if y > bottom:
            break
        if y >= top:
            run, i, n = left, 0, len(active)
            while i < n:
                run = max(run, active[i].ceil_x())
                if run > right:
                    break
                w = active[i].weight(y)
                i += 1
                while i < n:
                    w += active[i].weight(y)
                    if w == 0:
                        break
                    i += 1
                # An outline that never returns to zero closes at its last edge.
                closing = active[min(i, n - 1)]
                f = closing.floor_x()
                i += 1
                if f >= left:
                    end = max(run, min(f, right))
                    for x in range(run, end + 1):
                        out.append((x, y))
                    run = end + 1
        y += 1
        active = [e for e in active if y <= e.y_bottom]
        for e in active:
            e.x = e.compute_x(y)
        while nxt < len(edges) and edges[nxt].y_top == y:
            active.append(edges[nxt])
            nxt += 1
        active.sort(key=lambda e: e.x)


def fill_polygon(clip, vertices, out):
    n = len(vertices)
    if n == 0:
        return
    edges = []
    prev = vertices[-1]
    for cur in vertices:
        if prev[1] != cur[1]:
            edges.append(Edge(prev[0], prev[1], cur[0], cur[1]))
        prev = cur
    fill_edges(clip, edges, out)


def runs(pixels):
    joined = []
    for x, y in pixels:
        if joined and joined[-1][0] == y and joined[-1][2] + 1 == x:
            joined[-1][2] = x
        else:
            joined.append([y, x, x])
    return ';'.join('%d %d %d' % tuple(r) for r in joined)


def random_clip(rng):
    if rng.random() < 0.1:
        return (0, 0, 99, 99)
    x1, y1 = rng.randint(0, 30), rng.randint(0, 30)
    return (x1, y1, rng.randint(x1, 99), rng.randint(y1, 99))


def random_polygon(rng, clip, kind):
    cx, cy = rng.uniform(-10, 110), rng.uniform(-10, 110)
    n = rng.randint(3, 12)
    if kind == 'convex':
        angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
        r = rng.uniform(2, 60)
        pts = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in angles]
    elif kind == 'concave':
        angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
        pts = [(cx + rr * math.cos(a), cy + rr * math.sin(a))
               for a, rr in ((a, rng.uniform(3, 60)) for a in angles)]
    elif kind == 'crossing':
        pts = [(rng.uniform(-20, 120), rng.uniform(-20, 120)) for _ in range(n)]
    elif kind == 'duplicates':
        pts = [(rng.uniform(-20, 120), rng.uniform(-20, 120)) for _ in range(n)]
        for _ in range(rng.randint(1, 3)):
            i = rng.randrange(len(pts))
            pts.insert(i, pts[i])
    elif kind == 'sliver':
        x, y = rng.uniform(0, 100), rng.uniform(-10, 60)
        pts = [(x, y), (x + rng.uniform(-30, 30), y + rng.uniform(10, 60)),
               (x + rng.uniform(-0.9, 0.9), y + rng.uniform(0, 5))]
    elif kind == 'clipedges':
        l, t, r, b = clip
        pts = [(rng.choice([l, r, rng.uniform(l, r)]), rng.choice([t, b, rng.uniform(t, b)]))
               for _ in range(n)]
    else:  # 'star': a star drawn as one crossing outline
        k = rng.choice([5, 7])
        r = rng.uniform(10, 50)
        pts = [(cx + r * math.cos(2 * math.pi * (2 * i % k) / k), cy + r * math.sin(2 * math.pi * (2 * i % k) / k))
               for i in range(k)]
    return pts


def trunc(v):
    return int(v)


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    rng = random.Random(seed)
    kinds = ['convex', 'concave', 'crossing', 'duplicates', 'sliver', 'clipedges', 'star']
    for number in range(count * len(kinds)):
        kind = kinds[number % len(kinds)]
        clip = random_clip(rng)
        pts = random_polygon(rng, clip, kind)
        offset = (rng.randint(-5, 5), rng.randint(-5, 5)) if rng.random() < 0.3 else (0, 0)
        if number % 2 == 0:
            ipts = [(int(round(x)), int(round(y))) for x, y in pts]
            verts = [(x + offset[0], y + offset[1]) for x, y in ipts]
            out = []
            fill_polygon(clip, verts, out)
            text = ' '.join('%d %d' % p for p in ipts)
            head = 'int'
        else:
            verts = [(trunc(x + offset[0]), trunc(y + offset[1])) for x, y in pts]
            out = []
            fill_polygon(clip, verts, out)
            text = ' '.join('%r %r' % p for p in pts)
            head = 'double'
        print('%s %d %d %d %d %d %d %d %s | %s' % ((head,) + tuple(clip) + offset + (len(pts), text,
              runs(out))))
    # Vertices far beyond the 16-bit range, where 16.16 positions need more than 32 bits.
    for _ in range(count):
        clip = random_clip(rng)
        big = rng.choice([40000, 100000, 2000000, 2**31 - 1])
        n = rng.randint(3, 6)
        # Rows above the clip are stepped through one by one, so keep them few.
        rows = 30000
        ipts = [(rng.randint(-big, big) if rng.random() < 0.5 else rng.randint(-20, 120),
                 rng.randint(-20, 120) if rng.random() < 0.7 else rng.randint(-rows, rows)) for _ in range(n)]
        ipts = [(max(-2**31, min(2**31 - 1, x)), max(-2**31, min(2**31 - 1, y))) for x, y in ipts]
        out = []
        fill_polygon(clip, ipts, out)
        print('int %d %d %d %d 0 0 %d %s | %s' % (tuple(clip) + (n, ' '.join('%d %d' % p for p in ipts),
              runs(out))))
    # Tops far above the clip, where the rows before it are many.
    for _ in range(6):
        clip = random_clip(rng)
        top = -rng.randint(70000, 150000)
        ipts = [(rng.randint(-20, 120), top), (rng.randint(-20, 120), rng.randint(0, 120)),
                (rng.randint(-20, 120), rng.randint(0, 120))]
        if rng.random() < 0.5:
            ipts.append((rng.randint(-40000, 40000), rng.randint(top, 120)))
        out = []
        fill_polygon(clip, ipts, out)
        print('int %d %d %d %d 0 0 %d %s | %s' % (tuple(clip) + (len(ipts), ' '.join('%d %d' % p for p in ipts),
              runs(out))))


if __name__ == '__main__':
    main()
