"""Expected data of the real FFT tests: for each length N given, a random
frame of N float32 samples in [-1, 1) seeded with N, and its spectrum by
numpy.fft.rfft (in double precision), packed as the transform packs it: DC,
Nyquist, then (re, im) of bins 1 .. N/2 - 1. Prints two lines per length: the
frame, then the packed spectrum."""
import sys

import numpy


def print_frame(n):
    frame = numpy.random.RandomState(n).uniform(-1.0, 1.0, n).astype(numpy.float32)
    spectrum = numpy.fft.rfft(frame.astype(numpy.float64))
    packed = numpy.empty(n)
    packed[0] = spectrum[0].real
    packed[1] = spectrum[n // 2].real
    packed[2::2] = spectrum[1 : n // 2].real
    packed[3::2] = spectrum[1 : n // 2].imag
    print(" ".join("%.9g" % v for v in frame))
    print(" ".join("%.17g" % v for v in packed))


for argument in sys.argv[1:]:
    print_frame(int(argument))
