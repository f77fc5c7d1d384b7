"""Expected window values for the analysis window tests. For each length N
given, one line per shape: its name, then the N values. Hann, Blackman,
Bartlett, Hamming and Gauss come from scipy.signal.windows. Cosine, Lanczos
and Kaiser are computed here from the window's own formulas, because scipy's
functions of those names differ: its cosine window is sin(pi (n + 0.5) / N),
its Lanczos window carries a factor pi, and its Kaiser window is centred at
(N - 1) / 2 over (N - 1) squared where this one is centred at N / 2 over N
squared. A last line "i0" holds numpy.i0 at 0, 1, 17.77526 and 30."""
import sys

import numpy
from scipy.signal import windows


def shapes(n):
    i = numpy.arange(n, dtype=numpy.float64)
    d = 1.0 / (n - 1)
    x = 2 * i * d - 1
    beta = 0.1102 * (170.0 - 8.7)
    return {
        "Hann": windows.hann(n),
        "Blackman": windows.blackman(n),
        "Bartlett": windows.bartlett(n),
        "Hamming": windows.general_hamming(n, 0.53836),
        "Gauss": windows.gaussian(n, 0.4 * (n - 1) / 2),
        "Cosine": numpy.sin(numpy.pi * i * d),
        "Lanczos": numpy.where(numpy.abs(x) < 1e-20, 1.0, numpy.sin(x) / numpy.where(x == 0, 1.0, x)),
        "Kaiser": numpy.i0(beta * numpy.sqrt(1 - 4 * (i - n / 2) ** 2 / n**2)) / numpy.i0(beta),
    }


for argument in sys.argv[1:]:
    for name, values in shapes(int(argument)).items():
        print(name, " ".join("%.17g" % v for v in values))
print("i0", " ".join("%.17g" % v for v in numpy.i0([0.0, 1.0, 17.77526, 30.0])))
