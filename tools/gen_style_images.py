#!/usr/bin/python3
"""Draws the images of the built-in style "Minimalistic" into data/style/items:
the element textures, the cursors, the standard bitmaps and the check-box
masks. The textures are grey, so that the style's tints give them the main
colours. Run it after changing a drawing and commit the PNGs it writes; the
icons are not drawn here (data/style/items/icons.vec, rendered by the packer).

    tools/gen_style_images.py [OUTPUT_FOLDER]
"""
import math
import os
import struct
import sys
import zlib

import numpy as np

SS = 4  # supersampling per axis


def write_png(path, rgba):
    h, w, _ = rgba.shape
    raw = b"".join(b"\0" + rgba[y].astype(np.uint8).tobytes() for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    """Straight-alpha RGBA drawing by coverage, supersampled."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rgb = np.zeros((h, w, 3))
        self.a = np.zeros((h, w))
        o = (np.arange(SS) + 0.5) / SS
        self.xs = (np.arange(w)[:, None] + o[None, :]).reshape(-1)
        self.ys = (np.arange(h)[:, None] + o[None, :]).reshape(-1)

    def coverage(self, inside):
        X, Y = np.meshgrid(self.xs, self.ys)
        m = inside(X, Y).astype(float)
        return m.reshape(self.h, SS, self.w, SS).mean(axis=(1, 3))

    def paint(self, cov, color, alpha=1.0):
        color = np.broadcast_to(np.asarray(color, float), (self.h, self.w, 3)) if np.ndim(color) < 3 else color
        src = cov * alpha
        out = src + self.a * (1 - src)
        safe = np.where(out > 0, out, 1)
        self.rgb = (color * src[..., None] + self.rgb * (self.a * (1 - src))[..., None]) / safe[..., None]
        self.a = out

    def erase(self, cov):
        self.a = self.a * (1 - cov)

    def image(self):
        out = np.zeros((self.h, self.w, 4))
        out[..., :3] = np.clip(np.round(self.rgb), 0, 255)
        out[..., 3] = np.clip(np.round(self.a * 255), 0, 255)
        out[out[..., 3] == 0] = 0
        return out


def rounded(x1, y1, x2, y2, r):
    def inside(X, Y):
        cx = np.clip(X, x1 + r, x2 - r)
        cy = np.clip(Y, y1 + r, y2 - r)
        return ((X - cx) ** 2 + (Y - cy) ** 2 <= r * r) & (X >= x1) & (X <= x2) & (Y >= y1) & (Y <= y2)
    return inside


def polygon(points):
    def inside(X, Y):
        result = np.zeros(X.shape, bool)
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            crosses = (ya > Y) != (yb > Y)
            with np.errstate(divide="ignore", invalid="ignore"):
                xc = (xb - xa) * (Y - ya) / (yb - ya) + xa
            result ^= crosses & (X < xc)
        return result
    return inside


def disc(cx, cy, r):
    return lambda X, Y: (X - cx) ** 2 + (Y - cy) ** 2 <= r * r


def segment(xa, ya, xb, yb, width):
    def inside(X, Y):
        dx, dy = xb - xa, yb - ya
        t = np.clip(((X - xa) * dx + (Y - ya) * dy) / (dx * dx + dy * dy), 0, 1)
        return (X - xa - t * dx) ** 2 + (Y - ya - t * dy) ** 2 <= width * width / 4
    return inside


def union(*shapes):
    return lambda X, Y: np.logical_or.reduce([s(X, Y) for s in shapes])


def vertical_gradient(h, w, top, bottom):
    t = np.linspace(0, 1, h)[:, None, None]
    return np.broadcast_to(np.asarray(top, float) * (1 - t) + np.asarray(bottom, float) * t, (h, w, 3))


def panel(w, h, r, top, bottom, edge, fill_alpha=1.0, edge_alpha=1.0, line=1.0):
    """A rounded body with a vertical gradient and a one-pixel outline."""
    c = Canvas(w, h)
    c.paint(c.coverage(rounded(0, 0, w, h, r)), edge, edge_alpha)
    inner = c.coverage(rounded(line, line, w - line, h - line, max(r - line, 0)))
    c.erase(inner)
    c.paint(inner, vertical_gradient(h, w, top, bottom), fill_alpha)
    return c


def frame(w, h, r, edge, alpha, line=1.0):
    c = Canvas(w, h)
    c.paint(c.coverage(rounded(0, 0, w, h, r)), edge, alpha)
    c.erase(c.coverage(rounded(line, line, w - line, h - line, max(r - line, 0))))
    return c


def g(v):
    return (v, v, v)


def textures():
    t = {}
    t["windowimagenormal"] = panel(32, 32, 6, g(236), g(214), g(150))
    t["panelimagenormal"] = frame(49, 49, 7, g(120), 0.55)
    t["controlimagenormal"] = panel(37, 37, 6, g(246), g(228), g(170), 0.9)
    t["editimagenormal"] = frame(12, 12, 3, g(130), 0.9)
    t["editimagefocused"] = frame(12, 12, 3, g(60), 1.0, 1.5)
    t["menuimagenormal"] = panel(20, 20, 3, g(248), g(236), g(140))
    t["buttonimagenormal"] = panel(25, 25, 5, g(250), g(222), g(140))
    t["buttonimagehl"] = panel(25, 25, 5, g(255), g(236), g(100))
    t["buttonimageclicked"] = panel(25, 25, 5, g(200), g(225), g(90))
    t["buttonimagedisabled"] = panel(25, 25, 5, g(240), g(232), g(190), 0.7, 0.7)
    t["captionbuttonimagenormal"] = panel(16, 16, 4, g(240), g(200), g(120), 0.8)
    box = lambda fill: panel(12, 12, 2, g(fill), g(fill - 20), g(90))
    t["checkboxoff"] = box(250)
    t["checkboxon"] = box(250)
    t["checkboxgrayed"] = box(225)
    mark = t["checkboxon"]
    mark.paint(mark.coverage(union(segment(3, 6.2, 5.2, 8.6, 1.8), segment(5.2, 8.6, 9.2, 3.4, 1.8))), g(40))
    t["checkboxgrayed"].paint(t["checkboxgrayed"].coverage(rounded(3.5, 3.5, 8.5, 8.5, 1)), g(110))
    for name, dot in (("radiobuttonoff", 0), ("radiobuttonon", 1), ("radiobuttongrayed", 0.5)):
        c = Canvas(12, 12)
        c.paint(c.coverage(disc(6, 6, 5.9)), g(90))
        c.erase(c.coverage(disc(6, 6, 4.9)))
        c.paint(c.coverage(disc(6, 6, 4.9)), vertical_gradient(12, 12, g(252), g(230)))
        if dot:
            c.paint(c.coverage(disc(6, 6, 2.6)), g(60), dot)
        t[name] = c
    t["trackerimage"] = panel(20, 6, 3, g(190), g(215), g(120))
    t["trackerselector"] = panel(20, 6, 3, g(120), g(90), g(70))
    t["trackervaluebutton"] = panel(60, 14, 4, g(252), g(232), g(140))
    t["progressbarimage"] = panel(20, 14, 4, g(225), g(245), g(140))
    t["progressbarselector"] = panel(20, 14, 4, g(170), g(120), g(90))
    t["rotaryvaluebutton"] = panel(60, 14, 4, g(252), g(232), g(140))
    t["hscrollbarimage"] = panel(20, 10, 5, g(225), g(240), g(190), 0.8)
    t["hscrollbarlocator"] = panel(20, 10, 5, g(175), g(140), g(110))
    t["vscrollbarimage"] = panel(10, 20, 5, g(225), g(240), g(190), 0.8)
    t["vscrollbarlocator"] = panel(10, 20, 5, g(175), g(140), g(110))
    t["tabsetitem"] = panel(20, 20, 4, g(235), g(215), g(150), 0.8)
    t["tabsetselecteditem"] = panel(20, 20, 4, g(255), g(238), g(110))
    t["menubaritem"] = panel(16, 16, 3, g(240), g(220), g(160), 0.0, 0.0)
    t["menubarselecteditem"] = panel(16, 16, 3, g(220), g(190), g(120), 0.9)
    t["listselector"] = frame(12, 12, 3, g(80), 0.8)
    t["listselecteditem"] = panel(12, 12, 3, g(200), g(175), g(130), 0.8)
    t["splittervimage"] = panel(6, 16, 3, g(200), g(200), g(150), 0.6)
    t["splitterhimage"] = panel(16, 6, 3, g(200), g(200), g(150), 0.6)
    return t


def cursors():
    """Each cursor: (canvas, hot x, hot y)."""
    out = {}
    black, white = g(0), g(255)

    def pair(shape_white, shape_black, w=24, h=24):
        c = Canvas(w, h)
        c.paint(c.coverage(shape_white), white)
        c.paint(c.coverage(shape_black), black)
        return c

    def offset(points, dx, dy):
        return [(x + dx, y + dy) for x, y in points]

    arrow = [(1.5, 1.5), (1.5, 17), (5.5, 13.2), (8.2, 19.5), (10.6, 18.5), (8, 12.3), (13.2, 12.3)]
    big = [(0.3, -0.6), (0.3, 19.6), (5.3, 15), (7.8, 21.2), (12, 19.4), (9.6, 13.6), (15.6, 13.6)]
    out["cursorarrow"] = (pair(polygon(big), polygon(arrow)), 1, 1)
    c = Canvas(24, 24)
    c.paint(c.coverage(polygon(big)), black)
    c.paint(c.coverage(polygon(arrow)), white)
    out["cursorhollow"] = (c, 1, 1)
    glass_outer = polygon([(5, 2), (19, 2), (19, 6), (14, 12), (19, 18), (19, 22), (5, 22), (5, 18), (10, 12), (5, 6)])
    glass = polygon([(6.5, 3.5), (17.5, 3.5), (17.5, 5.6), (12.2, 12), (17.5, 18.4), (17.5, 20.5), (6.5, 20.5), (6.5, 18.4), (11.8, 12), (6.5, 5.6)])
    c = pair(glass_outer, glass)
    c.paint(c.coverage(polygon([(9, 19.3), (15, 19.3), (12, 15.5)])), g(200))
    out["cursorwait"] = (c, 12, 12)
    out["cursorcross"] = (pair(union(segment(12, 2, 12, 22, 3.5), segment(2, 12, 22, 12, 3.5)),
                               union(segment(12, 3, 12, 21, 1.4), segment(3, 12, 21, 12, 1.4))), 12, 12)
    beam_white = union(segment(12, 3, 12, 21, 3.5), segment(8, 3, 16, 3, 3.5), segment(8, 21, 16, 21, 3.5))
    beam = union(segment(12, 3.5, 12, 20.5, 1.3), segment(9, 3, 15, 3, 1.3), segment(9, 21, 15, 21, 1.3))
    out["cursoribeam"] = (pair(beam_white, beam), 12, 12)
    hand = [(8, 1.5), (10.5, 1.5), (10.5, 9), (18, 10.5), (18, 17), (15.5, 21.5), (8.5, 21.5), (3.5, 14), (5, 12.5), (8, 14.5)]
    hand_out = [(6.8, 0.3), (11.7, 0.3), (11.7, 8), (19.2, 9.5), (19.2, 17.3), (16.2, 22.7), (7.8, 22.7), (1.8, 14), (4.8, 11), (6.8, 12.3)]
    out["cursorlink"] = (pair(polygon(hand_out), polygon(hand)), 9, 1)
    no_white = disc(12, 12, 10)
    c = Canvas(24, 24)
    c.paint(c.coverage(no_white), white)
    c.paint(c.coverage(disc(12, 12, 8.8)), (200, 30, 30))
    c.paint(c.coverage(disc(12, 12, 6.4)), white)
    c.paint(c.coverage(segment(7, 7, 17, 17, 2.6)), (200, 30, 30))
    out["cursorno"] = (c, 12, 12)
    pen = polygon([(2, 22), (3.5, 16.5), (16.5, 3.5), (20.5, 7.5), (7.5, 20.5)])
    pen_white = polygon([(0.5, 23.5), (2.3, 15.8), (16.5, 1.6), (22.4, 7.5), (8.2, 21.7)])
    c = pair(pen_white, pen)
    c.paint(c.coverage(polygon([(2, 22), (3.5, 16.5), (7.5, 20.5)])), g(120))
    out["cursorpen"] = (c, 2, 22)
    rubber = polygon([(3, 16), (13, 6), (20, 13), (10, 23), (6, 23)])
    rubber_white = polygon([(1, 16), (13, 4), (22, 13), (11, 24), (5, 24)])
    c = pair(rubber_white, rubber)
    c.paint(c.coverage(polygon([(4.4, 16), (9.5, 11), (14.5, 16), (9.5, 21.5), (6.5, 21.5)])), white)
    out["cursoreraser"] = (c, 6, 22)
    sel = Canvas(24, 24)
    for i in range(0, 20, 4):
        for a, b in (((2 + i, 2), (4 + i, 2)), ((2 + i, 21), (4 + i, 21)), ((2, 2 + i), (2, 4 + i)), ((21, 2 + i), (21, 4 + i))):
            sel.paint(sel.coverage(segment(a[0], a[1], b[0], b[1], 3)), white)
    for i in range(0, 20, 4):
        for a, b in (((2 + i, 2), (4 + i, 2)), ((2 + i, 21), (4 + i, 21)), ((2, 2 + i), (2, 4 + i)), ((21, 2 + i), (21, 4 + i))):
            sel.paint(sel.coverage(segment(a[0], a[1], b[0], b[1], 1.2)), black)
    sel.paint(sel.coverage(union(segment(12, 8, 12, 16, 3.2), segment(8, 12, 16, 12, 3.2))), white)
    sel.paint(sel.coverage(union(segment(12, 8.5, 12, 15.5, 1.2), segment(8.5, 12, 15.5, 12, 1.2))), black)
    out["cursorselection"] = (sel, 12, 12)

    def arrows(directions, w=24, h=24):
        """Double-headed arrows through the centre; directions as unit vectors."""
        c = Canvas(w, h)
        for width, color, head in ((4, white, 4.2), (1.4, black, 3)):
            for dx, dy in directions:
                c.paint(c.coverage(segment(12 - 8 * dx, 12 - 8 * dy, 12 + 8 * dx, 12 + 8 * dy, width)), color)
                for s in (1, -1):
                    tx, ty = 12 + s * 10.5 * dx, 12 + s * 10.5 * dy
                    px, py = -dy, dx
                    bx, by = tx - s * 5 * dx, ty - s * 5 * dy
                    c.paint(c.coverage(polygon([(tx, ty), (bx + head * px, by + head * py), (bx - head * px, by - head * py)])), color)
        return c

    out["cursormove"] = (arrows([(1, 0), (0, 1)]), 12, 12)
    d = 1 / math.sqrt(2)
    out["cursorsize"] = (arrows([(d, d)]), 12, 12)
    out["cursorarrowud"] = (arrows([(0, 1)]), 12, 12)
    out["cursorarrowlr"] = (arrows([(1, 0)]), 12, 12)
    return out


def bitmaps():
    out = {}
    s = 48

    def badge(color):
        c = Canvas(s, s)
        c.paint(c.coverage(disc(24, 25, 22)), g(0), 0.18)
        c.paint(c.coverage(disc(24, 24, 21.5)), vertical_gradient(s, s, [min(255, v + 50) for v in color], color))
        return c

    c = badge((40, 160, 60))
    c.paint(c.coverage(union(segment(13, 25, 21, 33, 5), segment(21, 33, 35, 16, 5))), g(255))
    out["bitmapyes"] = c
    c = badge((200, 50, 45))
    c.paint(c.coverage(union(segment(15, 15, 33, 33, 5), segment(33, 15, 15, 33, 5))), g(255))
    out["bitmapno"] = c
    c = badge((40, 110, 200))
    c.paint(c.coverage(union(disc(24, 13.5, 3.2), segment(24, 21, 24, 35, 5.5))), g(255))
    out["bitmapnotice"] = c
    c = badge((40, 110, 200))
    hook = [(17 + 7 * math.cos(a), 18 + 7 * math.sin(a)) for a in np.linspace(math.pi, 2.3 * math.pi, 12)]
    q = union(*[segment(hook[i][0] + 7, hook[i][1], hook[i + 1][0] + 7, hook[i + 1][1], 5) for i in range(len(hook) - 1)],
              segment(hook[-1][0] + 7, hook[-1][1], 24, 28, 5), disc(24, 35, 3.2))
    c.paint(c.coverage(q), g(255))
    out["bitmapquestion"] = c
    c = Canvas(s, s)
    c.paint(c.coverage(polygon([(24, 3), (46, 44), (2, 44)])), (120, 80, 0), 0.5)
    c.paint(c.coverage(polygon([(24, 5.5), (44, 42.5), (4, 42.5)])), vertical_gradient(s, s, (255, 220, 90), (240, 175, 20)))
    c.paint(c.coverage(union(segment(24, 17, 24, 30, 5), disc(24, 36.5, 3))), g(40))
    out["bitmapexclamation"] = c
    return out


def check_masks():
    """The control check box's 8 x 8 marks: their coverage is the alpha."""
    out = {}
    c = Canvas(8, 8)
    c.paint(c.coverage(union(segment(1, 4.2, 3.2, 6.4, 1.6), segment(3.2, 6.4, 7, 1.6, 1.6))), g(255))
    out["checkmaskon"] = c
    c = Canvas(8, 8)
    c.paint(c.coverage(rounded(0.5, 0.5, 7.5, 7.5, 1.5)), g(255))
    c.erase(c.coverage(rounded(1.5, 1.5, 6.5, 6.5, 0.8)))
    out["checkmaskoff"] = c
    c = Canvas(8, 8)
    c.paint(c.coverage(rounded(1.5, 1.5, 6.5, 6.5, 1)), g(255), 0.6)
    out["checkmaskgrayed"] = c
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "style", "items")
    os.makedirs(folder, exist_ok=True)
    for name, canvas in textures().items():
        write_png(os.path.join(folder, name + ".png"), canvas.image())
    for name, (canvas, _, _) in cursors().items():
        write_png(os.path.join(folder, name + ".png"), canvas.image())
    for name, canvas in bitmaps().items():
        write_png(os.path.join(folder, name + ".png"), canvas.image())
    for name, canvas in check_masks().items():
        write_png(os.path.join(folder, name + ".mask.png"), canvas.image())
    # The hot spots belong in the definition's resource list.
    for name, (_, x, y) in cursors().items():
        print(f'<resource{name} hotx="{x}" hoty="{y}" minalpha="50"/>')


if __name__ == "__main__":
    main()
