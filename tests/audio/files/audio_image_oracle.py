#!/usr/bin/env python3
"""Column-mode waveform pictures, written from the rendering rules alone.

Each argument describes one case:
  seed:channels:frames:width:height:first:last:low:high:mapping:vertical:shift:colourA:colourB
Samples and the starting bitmap come from a 64-bit linear congruential
generator (multiplier 6364136223846793005, increment 1442695040888963407,
24 bits from bit 40 per draw): every channel's samples in turn, each
(draw - 2^23) / 2^shift; then every pixel, word = (draw << 8 | next draw & 255)
as A, R, G, B from the top byte down. The colours are hex words of the same
layout. One line per case: the final pixels, row by row, as hex words.
"""
import math
import sys

import numpy as np

MASK = (1 << 64) - 1


class Draws:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & MASK
        return self.state >> 40


def mapped(x, mapping):
    x = float(x)
    if mapping == 0:
        return x
    if mapping == 1:
        return abs(x)
    if mapping == 2:
        return x * x
    if mapping == 3:
        return 0.0 if abs(x) < 1e-4 else 20.0 * math.log10(abs(x)) * 0.0125 + 1.0
    return 0.0 if abs(x) < 1e-6 else 20.0 * math.log10(abs(x)) * (1.0 / 120.0) + 1.0


def channels_of(word):
    return [(word >> 16) & 255, (word >> 8) & 255, word & 255, word >> 24]  # r, g, b, a


def modulate(pixel, colour):
    """The colour multiplied into R, G, B at full coverage; alpha 240."""
    r, g, b, _ = channels_of(colour)
    ca = colour >> 24
    a = ((ca + 1) * 255) >> 8
    out = []
    for k, p in zip((r, g, b), pixel[:3]):
        out.append((((k * (p + 1)) >> 8) * a + p * (255 - a)) >> 8)
    out.append(((240 + 1) * 255) >> 8)
    return out


def blur(img, weight):
    h, w, _ = img.shape
    f = int(weight * 255.0)
    if w < 3 or h < 3:
        return
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            for c in range(4):
                avg = (int(img[y, x - 1, c]) + int(img[y, x + 1, c]) + int(img[y - 1, x, c])
                       + int(img[y + 1, x, c])) >> 2
                img[y, x, c] = (avg * f + int(img[y, x, c]) * (255 - f)) >> 8


def render(arg):
    (seed, nch, frames, width, height, first, last, low, high, mapping, vertical, shift, ca,
     cb) = arg.split(':')
    nch, frames, width, height = int(nch), int(frames), int(width), int(height)
    first, last, mapping, vertical, shift = int(first), int(last), int(mapping), vertical == '1', int(shift)
    low, high = np.float32(float(low)), np.float32(float(high))
    ca, cb = int(ca, 16), int(cb, 16)
    draws = Draws(int(seed))
    samples = np.zeros((nch, frames), dtype=np.float32)
    for c in range(nch):
        for i in range(frames):
            samples[c, i] = np.float32((draws.next() - (1 << 23)) / float(1 << shift))
    img = np.zeros((height, width, 4), dtype=np.int64)
    for y in range(height):
        for x in range(width):
            hi = draws.next()
            lo = draws.next() & 255
            img[y, x] = channels_of(((hi << 8) | lo) & 0xFFFFFFFF)

    t_ext, v_ext = (height, width) if vertical else (width, height)
    n = last - first + 1
    assert n > t_ext, 'the oracle draws column mode only'
    scale = float(v_ext) / float(np.float32(high - low))

    def pos(g):
        return int(math.trunc((float(high) - g) * scale))

    for c in range(nch):
        colour = 0xF0000000 if nch == 1 else (cb if c % 2 == 0 else ca)
        s = samples[c, first:last + 1]
        prev_min = prev_max = np.float32(0)
        consumed = 0
        for k in range(1, t_ext + 1):
            e = k * n // t_ext
            block = s[consumed:e]
            consumed = e
            m, mx = np.float32(block.min()), np.float32(block.max())
            m = max(m, np.float32(-1))
            mx = min(mx, np.float32(1))
            m = min(m, prev_max)
            mx = max(mx, prev_min)
            if mapping != 0 and m < 0 < mx:
                a = pos(mapped(max(-m, mx), mapping))
                b = v_ext - 1
            else:
                a = pos(mapped(mx, mapping))
                b = pos(mapped(m, mapping))
            lo_end, hi_end = max(min(a, b), 0), min(max(a, b), v_ext - 1)
            for p in range(lo_end, hi_end + 1):
                y, x = (t_ext - k, p) if vertical else (p, k - 1)
                img[y, x] = modulate(list(img[y, x]), colour)
            prev_min, prev_max = m, mx
    blur(img, np.float32(0.2))
    words = [(int(a) << 24) | (int(r) << 16) | (int(g) << 8) | int(b)
             for r, g, b, a in img.reshape(-1, 4)]
    return ' '.join('%08x' % w for w in words)


def main():
    for arg in sys.argv[1:]:
        print(render(arg))


if __name__ == '__main__':
    main()
