/*
 * Fills an analysis window with the coefficients of one shape for a given length, and records the
 * type, length, sum and sum of squares. WindowValue computes each coefficient from a Shape that
 * precomputes the spacing and the Kaiser parameters. EnsureHann regenerates only when the stored
 * type or length differs. MBesselI0 serves the Kaiser shape through a truncated power series.
 */
#include "audio/math/MAnalysisWindow.h"

#include "audio/math/MVectorMath.h"
#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// One shape over n >= 2 samples.
struct Shape {
    MSignalWindowType type;
    int32_t n;
    double d; // 1 / (n - 1)
    double beta, besselOfBeta; // of the Kaiser window
};

double WindowValue(const Shape& shape, int32_t i)
{
    const int32_t n = shape.n;
    const double d = shape.d;
    switch (shape.type) {
    case MSignalWindowType::Rectangular:
        return 1.0;
    case MSignalWindowType::Hamming:
        return 0.53836 - 0.46164 * std::cos(2 * pi * i * d);
    case MSignalWindowType::Hann:
        return 0.5 - 0.5 * std::cos(2 * pi * i / (n - 1));
    case MSignalWindowType::Blackman:
        return 0.42 - 0.5 * std::cos(2 * pi * i / (n - 1)) + 0.08 * std::cos(4 * pi * i / (n - 1));
    case MSignalWindowType::Cosine:
        return std::sin(pi * i * d);
    case MSignalWindowType::Lanczos: {
        // No factor pi: the ends are sin(1), not 0.
        const double x = 2 * i * d - 1;
        return std::fabs(x) < 1e-20 ? 1.0 : std::sin(x) / x;
    }
    case MSignalWindowType::Bartlett:
        return 1 - std::fabs(2.0 * i / (n - 1) - 1);
    case MSignalWindowType::Gauss: {
        // The standard deviation is 0.4 of the half-length. At the ends the exponent is -0.5 ×
        // 2.5² = -3.125, giving about 0.044; the centre gives 1.
        const double c = (n - 1) * 0.5, s = 0.4 * c;
        return std::exp(-0.5 * ((i - c) / s) * ((i - c) / s));
    }
    case MSignalWindowType::Kaiser: {
        // Centred at N/2 over N squared, so the first value is 1 / I0(beta).
        const double u = i - n * 0.5;
        return MBesselI0(shape.beta * std::sqrt(1 - 4 * u * u / (double(n) * n))) / shape.besselOfBeta;
    }
    }
    return 1.0;
}

// Hann, Blackman and Bartlett leave frames shorter than 3 at 1.
bool KeepsShortFramesAtOne(MSignalWindowType type)
{
    return type == MSignalWindowType::Hann || type == MSignalWindowType::Blackman
        || type == MSignalWindowType::Bartlett;
}

} // namespace

void MAnalysisWindow::EnsureHann(int32_t length)
{
    if (Type != MSignalWindowType::Hann || Length != length)
        MGenerateAnalysisWindow(*this, length, MSignalWindowType::Hann);
}

void MGenerateAnalysisWindow(MAnalysisWindow& window, int32_t length, MSignalWindowType type)
{
    // The type is checked before the window is touched, so a throw leaves it unchanged.
    if (int32_t(type) < int32_t(MSignalWindowType::Rectangular)
        || int32_t(type) > int32_t(MSignalWindowType::Kaiser))
        throw MException(TranslateText("Unknown signal window type."), MErrorGeneral);
    // Negative lengths become an empty window.
    const int32_t n = std::max(length, 0);
    window.Type = type;
    window.Length = n;
    window.Values.SetCount(n);
    float* values = window.Values.GetAt(0);
    if (n == 1 || (n < 3 && KeepsShortFramesAtOne(type))) {
        MVectorSet32(values, n, 1.0f);
    } else {
        const double a = window.KaiserAttenuation;
        // Beta comes from the window's attenuation. For 60 it is 0.1102 × 51.3 ≈ 5.65. Below 20,
        // beta 0 makes every Kaiser value I0(0)/I0(0) = 1.
        const double beta = a >= 20 ? 0.1102 * (a - 8.7) : 0.0;
        const Shape shape {type, n, 1.0 / (n - 1), beta, MBesselI0(beta)};
        for (int32_t i = 0; i < n; ++i)
            values[i] = float(WindowValue(shape, i));
    }
    window.Sum = MVectorSum(values, n);
    window.SumOfSquares = MVectorDotProduct(values, n);
}

double MBesselI0(const double& x)
{
    // Sums ((x/2)^k / k!)² for at most 25 terms, stopping once a term falls below 1e-8 of the sum.
    // For x = 2 the terms are 1, 1/4, 1/36 and so on, giving about 2.2796.
    double sum = 1, term = 1;
    const double h = x / 2;
    for (int k = 1; k <= 25; ++k) {
        term = term * h / k;
        const double t = term * term;
        sum += t;
        if (sum * 1e-8 > t)
            break;
    }
    return sum;
}
