#pragma once

#include "foundation/containers/MList.h"

#include <cstdint>

enum class MSignalWindowType : int32_t {
    Rectangular = 0,
    Hamming = 1,
    Hann = 2,
    Blackman = 3,
    Cosine = 4,
    Lanczos = 5,
    Bartlett = 6,
    Gauss = 7,
    Kaiser = 8,
};

// A table of window values for frames of Length samples, made by
// MGenerateAnalysisWindow.
class MAnalysisWindow {
public:
    // Regenerates the table as a Hann window unless it already is one of length.
    void EnsureHann(int32_t length);

    MList<float> Values;
    MSignalWindowType Type = MSignalWindowType::Hann;
    int32_t Length = 0;
    float Sum = 0;
    float SumOfSquares = 0;
    // Sets the Kaiser window's shape: beta = 0.1102 (A - 8.7) from 20 dB on, 0 below.
    double KaiserAttenuation = 170.0;
};

// Fills length values of the shape (computed in double, stored as float) and
// sets Type, Length, Sum and SumOfSquares. Length 1 gives the value 1 for every
// shape; a length of 0 or less an empty window. A type outside the enumeration
// throws MException "Unknown signal window type." and changes nothing.
void MGenerateAnalysisWindow(MAnalysisWindow& window, int32_t length, MSignalWindowType type);

// The modified Bessel function of the first kind of order 0 by its power
// series, ending once a term falls below 1e-8 of the sum or after 25 terms.
double MBesselI0(const double& x);
