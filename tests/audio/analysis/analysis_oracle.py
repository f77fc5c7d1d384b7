"""Expected data and test signals of the frame reader and pitch detector tests.

Each argument prints one line:
  frame:N      a random frame of N float32 samples in [-1, 1) seeded with N
  windowed:N   that frame times scipy's Hann window of N (in double precision)
  spectrum:N   numpy.fft.rfft of the windowed frame, packed as the transform
               packs it (DC, Nyquist, then re, im of bins 1 .. N/2 - 1), plus
               the transform's offset of 1e-15
  sine:F:RATE:COUNT  COUNT samples of a sine of F Hz at RATE samples per second
  saw:F:RATE:COUNT   a sawtooth of F Hz built from its harmonics up to 5 kHz
"""
import sys

import numpy
from scipy.signal import windows


def frame(n):
    return numpy.random.RandomState(n).uniform(-1.0, 1.0, n).astype(numpy.float32)


def windowed(n):
    return frame(n).astype(numpy.float64) * windows.hann(n)


def spectrum(n):
    bins = numpy.fft.rfft(windowed(n))
    packed = numpy.empty(n)
    packed[0] = bins[0].real
    packed[1] = bins[n // 2].real
    packed[2::2] = bins[1 : n // 2].real
    packed[3::2] = bins[1 : n // 2].imag
    return packed + 1e-15


def times(rate, count):
    return numpy.arange(int(count)) / float(rate)


def sine(f, rate, count):
    return 0.5 * numpy.sin(2 * numpy.pi * float(f) * times(rate, count))


def saw(f, rate, count):
    t = times(rate, count)
    f = float(f)
    harmonics = numpy.arange(1, int(5000 // f) + 1)
    signs = numpy.where(harmonics % 2 == 1, 1.0, -1.0)
    return (2 / numpy.pi) * 0.5 * sum(s / h * numpy.sin(2 * numpy.pi * h * f * t) for s, h in zip(signs, harmonics))


makers = {"frame": frame, "windowed": windowed, "spectrum": spectrum, "sine": sine, "saw": saw}

for argument in sys.argv[1:]:
    kind, *parameters = argument.split(":")
    values = makers[kind](*(int(p) if kind in ("frame", "windowed", "spectrum") else p for p in parameters))
    print(" ".join("%.17g" % v for v in values))
