"""Independent model of the signal generator's catalogues and its Normal-mode
synthesis, written from the description of the tables and operations.

  shapes                     the 16 main tables, the hard square, the 37 step tables, one per line
  normal key=value ...       the period (8194 values) for the given settings
  smooth radius              a ramp-and-noise period and its circular Gaussian smoothing
"""
import math
import sys

import numpy as np

N = 8192
f32 = np.float32


def quarter(q):
    t = np.empty(N, f32)
    for j in range(N):
        h = j % 4096
        s = 1.0 if j < 4096 else -1.0
        t[j] = f32(s * q(min(h, 4096 - h) / 2048.0))
    return t


def main_shapes():
    sq = lambda x: math.sin(math.pi * x / 2)
    m = [None] * 16
    m[0] = quarter(lambda x: x ** 4)
    m[1] = quarter(lambda x: x)
    m[2] = quarter(lambda x: sq(x) ** 8)
    m[3] = quarter(lambda x: sq(x) ** 4)
    m[4] = quarter(lambda x: sq(x) ** 2)
    m[5] = quarter(sq)
    m[9] = quarter(lambda x: math.sqrt(sq(x)))
    m[10] = quarter(lambda x: sq(x) ** 0.2)
    th = [2 * math.pi * i / N for i in range(N)]
    h = [f32(0.5 * math.sin(a) + 0.3 * math.sin(2 * a) + 0.1 * math.sin(4 * a)) for a in th]
    m[6] = np.array(h, f32)
    m[7] = np.array([f32(float(h[i]) + 0.05 * math.sin(8 * a) + 0.02 * math.sin(16 * a)) for i, a in enumerate(th)], f32)
    d = np.array([f32(0.3 * math.sin(a) + 0.2 * math.sin(1.1 * a) + 0.2 * math.sin(1.2 * a) + 0.2 * math.sin(1.3 * a)
                      + 0.1 * math.sin(1.4 * a)) for a in th], f32)
    for k in range(1024):
        d[k] = f32(float(d[k]) * (k / 1023.0))
        d[N - 1 - k] = f32(float(d[N - 1 - k]) * (k / 1023.0))
    m[8] = d
    r = np.array([1.0 if j < 4096 else -1.0 for j in range(N)], f32)
    hard = r.copy()
    for k in range(16):
        r[k] = r[4095 - k] = f32(k / 15.0)
        r[4096 + k] = r[8191 - k] = f32(-k / 15.0)
    m[11] = r
    m[12] = np.array([f32(1.0 - i / 8192.0) for i in range(N)], f32)
    m[13] = np.array([f32(1.0 - i / 4096.0) for i in range(N)], f32)
    x = 0
    noise = []
    for i in range(N):
        x = (x * 214013 + 2531011) % 2 ** 32
        noise.append(f32(((x >> 16) & 0x7FFF) * 2.0 / 32767.0 - 1.0))
    m[14] = np.array(noise, f32)
    m[15] = np.array([f32((((i * 1111917978) % 2 ** 32) ^ 3437039906) % 1000000 * 0.000002 - 1.0) for i in range(N)], f32)
    return m, hard


def step_shapes():
    L = 1024
    t = [i / 1023.0 for i in range(L)]
    mk = lambda f: np.array([f32(f(i, t[i])) for i in range(L)], f32)
    s = [None] * 37
    s[0] = mk(lambda i, t: 1.0)
    s[1] = mk(lambda i, t: t)
    s[3] = mk(lambda i, t: t ** 2)
    s[5] = mk(lambda i, t: t ** 4)
    s[7] = mk(lambda i, t: math.sqrt(t))
    s[9] = mk(lambda i, t: t ** 0.25)
    s[11] = mk(lambda i, t: 0.5 + 0.5 * math.sin(math.pi * t - math.pi / 2))
    s[13] = mk(lambda i, t: (0.5 + 0.5 * math.cos(math.pi * t - math.pi / 2)) ** 8)
    s[15] = mk(lambda i, t: 1.0 if i >= 512 else 0.0)
    for k in range(1, 17, 2):
        s[k + 1] = s[k][::-1].copy()
    s[17] = mk(lambda i, t: 1 - abs(2 * i / 1023.0 - 1))
    s[18] = (f32(1.0) - s[17]).astype(f32)
    s[19] = mk(lambda i, t: 0.5 + 0.5 * math.sin(2 * math.pi * t - math.pi / 2))
    s[20] = (f32(1.0) - s[19]).astype(f32)
    for first, e in ((21, 1.6), (25, 0.625)):
        s[first] = mk(lambda i, t: t ** e)
        for k in (2, 3, 4):
            s[first + k - 1] = mk(lambda i, t: math.fmod(k * i / 1023.0, 1.0) ** e * (0.8 + 0.2 * t))
        for k in range(4):
            s[first + 8 + k] = s[first + k][::-1].copy()
    return s


def lerp(a, b, u):
    return a * (1 - u) + b * u


def interp(v, pos):
    ip = math.trunc(pos)
    return f32(lerp(float(v[ip % N]), float(v[(ip + 1) % N]), pos - ip))


def custom_shape():
    # The default custom shape: straight lines through 0, 1, -1, 0.
    x = np.arange(N) / N
    return np.interp(x, [0, 0.25, 0.75, 1], [0, 1, -1, 0]).astype(f32)


def custom_sample():
    return np.array([f32(0.7 * math.sin(3 * 2 * math.pi * i / N)) for i in range(N)], f32)


def render_steps(depth, values, types, steps):
    out = np.empty(N, f32)
    n = len(values)
    begin = 0
    for k in range(n):
        end = N * (k + 1) // n
        L = end - begin
        v = float(f32(values[k])) * depth
        for j in range(L):
            if types[k] == 0:
                out[begin + j] = f32(v)
            else:
                x = float(steps[types[k]][j * 1024 // L])
                out[begin + j] = f32(f32(x * (v + 1)) - f32(1.0))
        begin = end
    return out


def mix(a, b, ka, kb):
    return (a * f32(ka) + b * f32(kb)).astype(f32)


def normal(cfg):
    g = lambda k, d=0.0: float(cfg.get(k, d))
    mains, _ = main_shapes()
    pos = min(max(g("pos", 5.0), 0.0), 15.0)
    n, f = (14, 1.0) if pos >= 15 else (int(pos), pos - int(pos))
    A, B = mains[n], mains[n + 1]
    e, s, cs = g("e"), g("s"), g("cs")
    active, full = (lambda d: d >= 0.00001), (lambda d: d >= 0.99999)
    values = [1.0 if i % 2 == 0 else -1.0 for i in range(8)]
    types = [int(t) for t in cfg.get("types", "0,0,0,0,0,0,0,0").split(",")]
    steps = render_steps(s, values, types, step_shapes()) if active(s) else None
    C, S = custom_shape(), custom_sample()
    if full(cs):
        W = S.copy()
    elif full(s) and not active(cs):
        W = steps
    elif full(e) and not active(s) and not active(cs):
        W = C.copy()
    elif not active(e) and not active(s) and not active(cs):
        W = mix(A, B, 1 - f, f)
    elif full(e) and not active(cs):
        W = mix(steps, C, s, 1 - s)
    else:
        W = np.zeros(N, f32)
        if not full(e) and not full(s):
            W = mix(A, B, 1 - f, f)
        if active(e) and not full(s):
            W = mix(W, C, 1 - e, e)
        if active(s):
            W = mix(W, steps, 1 - s, s)
        if active(cs):
            W = mix(W, S, 1 - cs, cs)

    phase = g("phase")
    if phase != 0:
        k = math.floor(phase * N + 0.5)
        k = k + N if k < 0 else k
        if 1 <= k <= N - 1:
            W = np.roll(W, k)
    skew = g("skew")
    if skew != 0:
        p = 3.0 ** skew
        V = W.copy()
        for i in range(N):
            x = i / 8191.0
            y = float(f32(2 * (p - 1) * x ** 3 - 3 * (p - 1) * x ** 2 + p * x))
            W[i] = interp(V, y * 8191)
    fs = g("fullskew")
    if fs != 0:
        q = 10.0 ** abs(fs)
        V = W.copy()
        for i in range(N):
            x = i / 8191.0
            y = x ** q if fs > 0 else 1 - (1 - x) ** q
            W[i] = interp(V, y * 8191)
    levels = [g("h%d" % k) for k in range(2, 9)]
    if any(levels):
        V = W.copy()
        for k in range(2, 9):
            a = levels[k - 2]
            if a == 0:
                continue
            phi = math.fmod(g("hp%d" % k), 1.0)
            for i in range(N):
                if phi == 0:
                    x = float(V[(i * k) % N])
                else:
                    pos0 = phi * N
                    ip0 = math.trunc(pos0)
                    x = lerp(float(V[(ip0 + i * k) % N]), float(V[(ip0 + i * k + 1) % N]), pos0 - ip0)
                W[i] = f32(float(W[i]) + a * x)
    if g("transform"):
        # The default transform, the line from (0, 0) to (1, 1).
        V = W.copy()
        for i in range(N):
            W[i] = interp(V, float(f32(float(f32(i / 8191.0)) * N)))
    if g("normalize", 1):
        W = (W * f32(1.0 / max(float(np.max(np.abs(W))), 0.1))).astype(f32)
    return np.concatenate([W, W[:2]])


def smooth(r):
    i = np.arange(N)
    period = (np.sin(2 * np.pi * i / N) + 0.3 * ((i * 7919) % 101 / 50.0 - 1)).astype(f32)
    w = r  # a width that gives the radius exactly
    d = 2.0 / w
    g = [float(f32(math.exp(-(d * k) ** 2))) for k in range(1, r + 1)]
    S = 1 + 2 * sum(g)
    kernel = np.array(g[::-1] + [1.0] + g, np.float64) * float(f32(1 / S))
    out = np.zeros(N)
    for m in range(2 * r + 1):
        out += kernel[m] * np.roll(period.astype(np.float64), r - m)
    return period, out


def show(values):
    print(" ".join(repr(float(v)) for v in values))


if __name__ == "__main__":
    if sys.argv[1] == "shapes":
        mains, hard = main_shapes()
        for t in mains + [hard] + step_shapes():
            show(t)
    elif sys.argv[1] == "normal":
        show(normal(dict(a.split("=") for a in sys.argv[2:])))
    elif sys.argv[1] == "smooth":
        for t in smooth(int(sys.argv[2])):
            show(t)
