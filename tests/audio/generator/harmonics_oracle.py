"""Independent model of the harmonics generator, written from its description.

  series key=value ... [-- key=value ...]
                              the generator part and the post-processor, per
                              group of settings: 256 magnitudes, then 256
                              phases (two lines). Keys: seed,
                              harmonicity, slope, fullness, fundmin, w, sharpen,
                              noise, clean, compress, harmonize, and optionally
                              mags / phases (comma lists of 256 starting values).
  convert amp:phase ...       an 8192-sample table of sines (harmonic k gets the
                              k-th pair; phase in periods), then the harmonics the
                              conversion must give: table, magnitudes, phases.
  saw path seconds freq rate  a band-limited sawtooth written as float32 to path,
                              then one ideal period of it from its rising zero
                              crossing, sampled at i / 8191 periods (one line).
  dc path frames              a constant signal of 0.5 written as float32 to path
"""
import math
import sys

import numpy as np

N = 8192
H = 256
f32 = np.float32
MASK = 2 ** 64 - 1
CONSONANCE = [1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2]


class Random64:
    def __init__(self, seed):
        w = (seed * 0xABCDEF12) & MASK
        self.x = ((seed + 1) * w) & MASK

    def next(self):
        self.x = (self.x * 214013 + 2531011) & MASK
        return self.x

    def unit(self):
        return float(self.next()) * 2.0 ** -64

    def bipolar(self):
        return float(self.next()) * 2.0 ** -63 - 1.0


def round_half_up(x):
    return math.floor(x + 0.5)


def consonance(k):
    semis = 12 * math.log2(k)
    n = round_half_up(semis)
    d = (2 * (semis - n)) ** 2
    return max(0.0, CONSONANCE[n % 12] - d)


def weight(h, c):
    if h >= 0.5:
        return c ** (1 + 8 * (h - 0.5))
    if h >= 0:
        return 2 * h * c + (1 - 2 * h)
    if h > -0.5:
        return 1 + 2 * h * c
    return (1 - c) ** (1 + 8 * (-h - 0.5))


def series(cfg):
    get = lambda k, d: float(cfg.get(k, d))
    rnd = Random64(int(cfg["seed"]))
    w = get("w", 1.0)
    mags = [f32(float(v)) for v in cfg["mags"].split(",")] if "mags" in cfg else [f32(1.0)] + [f32(0)] * (H - 1)
    phases = [f32(float(v)) for v in cfg["phases"].split(",")] if "phases" in cfg else [f32(0)] * H
    if abs(w) >= 1e-20:
        h, slope, full, fmin = get("harmonicity", 0.5), get("slope", -0.5), get("fullness", 0.5), get("fundmin", 0.75)
        p = (1 - full) ** 10
        lo, hi = -1000 * p, 200 * p + 1
        e = 10 * slope * slope
        gen = [f32(0)] * H
        gen[0] = f32(rnd.unit() * (1 - fmin) + fmin)
        phases[0] = f32(float(phases[0]) * (1 - w))
        for j in range(1, H):
            phases[j] = f32(rnd.unit() * w + float(phases[j]) * (1 - w))
            g = weight(h, consonance(j + 1))
            u = rnd.unit()
            f = min(max(lo * (1 - u) + hi * u, 0.0), 1.0)
            b = j / 256.0 if slope >= 0 else 1 - j / 256.0
            gen[j] = f32(b ** e * f * g)
        if abs(w - 1) < 1e-20:
            mags = gen
        else:
            mags = [f32(m * f32(1 - w) + g * f32(w)) for m, g in zip(mags, gen)]
    peak = max(mags)
    if peak > 1e-10:
        k = f32(1) / peak
        mags = [f32(m * k) for m in mags]
    m = [float(v) for v in mags]
    ran = False
    sharpen = get("sharpen", 0)
    if sharpen != 0:
        e = f32(4.0 ** sharpen)
        m = [float(f32(v) ** e) for v in m]
        ran = True
    noise = get("noise", 0)
    if noise > 0.00001:
        for j in range(1, H):
            m[j] = float(f32(min(max(m[j] + rnd.bipolar() * noise, 0.0), 1.0)))
        ran = True
    clean = get("clean", 0)
    if clean > 0.00001:
        t = float(f32(0.9 * clean))
        m = [0.0 if v < t else float(f32((v - t) * clean / (clean - t))) if v < clean else v for v in m]
        ran = True
    comp = get("compress", 0)
    if comp > 0.00001:
        k = 0.5 - 0.499 * comp
        m = [float(f32(v * (1 - k) / k if v < k else (v - k) * k / (1 - k) + (1 - k))) for v in m]
        ran = True
    harm = get("harmonize", 0)
    if harm > 0.00001:
        for k in range(128, 0, -1):
            a = m[k - 1]
            target = 2 * k
            while target <= H and a >= 0.00001:
                a *= harm
                m[target - 1] = float(f32(m[target - 1] + a))
                target *= 2
        ran = True
    if ran:
        m = [min(max(v, 0.0), 1.0) for v in m]
    return m, [float(v) for v in phases]


def convert(pairs):
    i = np.arange(N)
    table = np.zeros(N)
    for k, (a, ph) in enumerate(pairs, start=1):
        table += a * np.sin(2 * np.pi * k * i / N + 2 * np.pi * ph)
    table = table.astype(f32)
    spectrum = np.fft.rfft(table.astype(np.float64))[1:H + 1]
    mags = np.sqrt(np.abs(spectrum))
    lo, hi = mags.min(), mags.max()
    mags = (mags - lo) / (hi - lo)
    phases = np.where(mags > 0.001, np.fmod(np.angle(spectrum) + np.pi / 2 + 2 * np.pi, 2 * np.pi) / (2 * np.pi), 0.0)
    phases = np.where(phases >= 0.99999, 0.0, phases)
    return table, mags, phases


def saw(theta, harmonics):
    # Rising through zero at theta = 0, peak about 1.
    k = np.arange(1, harmonics + 1)
    return (2 / np.pi) * np.sum(((-1.0) ** (k + 1))[:, None] * np.sin(np.outer(k, theta)) / k[:, None], axis=0)


def show(values):
    print(" ".join(repr(float(v)) for v in values))


def main():
    mode = sys.argv[1]
    if mode == "series":
        groups = [[]]
        for a in sys.argv[2:]:
            if a == "--":
                groups.append([])
            else:
                groups[-1].append(a)
        for group in groups:
            mags, phases = series(dict(a.split("=", 1) for a in group))
            show(mags)
            show(phases)
    elif mode == "convert":
        pairs = [tuple(float(x) for x in p.split(":")) for p in sys.argv[2:]]
        for line in convert(pairs):
            show(line)
    elif mode == "saw":
        path, seconds, freq, rate = sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
        harmonics = int((rate / 2) // freq)
        t = np.arange(int(seconds * rate)) / rate
        # Starts a little after a crossing so that the sample begins mid-ramp.
        signal = 0.8 * saw(2 * np.pi * freq * t + 0.3, harmonics)
        signal.astype("<f4").tofile(path)
        show(saw(2 * np.pi * np.arange(N) / (N - 1), harmonics))
    elif mode == "dc":
        np.full(int(sys.argv[3]), 0.5, "<f4").tofile(sys.argv[2])


main()
