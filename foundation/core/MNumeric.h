#pragma once

#include "foundation/core/MBasicMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Small pure functions used inside per-sample and per-pixel loops. Every
// floating-point comparison uses the absolute tolerance MEqualityTolerance.

// A double truncated toward zero into an int. Values beyond the int range
// saturate and NaN gives 0, so no conversion is ever undefined.
inline int MTruncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= double(INT32_MIN))
        return INT32_MIN;
    if (x >= double(INT32_MAX))
        return INT32_MAX;
    return int(x);
}

inline double MSqrt(double x) { return std::sqrt(x); }
inline float MSqrt(float x) { return float(std::sqrt(double(x))); }

// Halves round up: 2.5 gives 3, -2.5 gives -2.
inline double MRound(double x)
{
    const double f = std::floor(x);
    return x - f >= 0.5 ? f + 1.0 : f;
}
inline int MRoundToInt(double x) { return MTruncateToInt(MRound(x)); }

inline double MCeil(double x) { return std::ceil(x); }
inline int MCeilToInt(double x) { return MTruncateToInt(std::ceil(x)); }

inline bool MIsLessOrEqual(double a, double b) { return a <= b + MEqualityTolerance; }
inline bool MIsLess(double a, double b) { return a < b - MEqualityTolerance; }
inline bool MIsEqualEps(double a, double b, double eps) { return std::fabs(a - b) < eps; }

// -1, 0 or 1; differences within the tolerance compare equal.
inline int MCompareDouble(double a, double b)
{
    const double d = a - b;
    if (d < -MEqualityTolerance)
        return -1;
    if (d > MEqualityTolerance)
        return 1;
    return 0;
}

// Floor of log2 n for n >= 1; 0 for n <= 1.
inline int MLog2Int(int n)
{
    int k = 0;
    while (n > 1) {
        n /= 2;
        ++k;
    }
    return k;
}

// Truncated square root; a negative n gives 0.
inline int MSqrtInt(int n) { return MTruncateToInt(std::sqrt(double(n))); }

inline double MPow(double x, double y) { return std::pow(x, y); }
// Remainder of x / y with the sign of x.
inline double MFmod(double x, double y) { return std::fmod(x, y); }
inline double MExp(double x) { return std::exp(x); }
inline double MLog2(double x) { return std::log(x) * 1.4426950408889634; }

// Folds an angle in radians by whole turns: (-pi, pi) stays, pi gives -pi and
// -pi gives pi. The turn count is truncated toward zero as integer division
// would, but computed in double so that no magnitude overflows.
inline double MWrapAngle(double x)
{
    constexpr double pi = 3.14159265358979323846;
    if (x > 0) {
        const double k = std::trunc((1.0 + std::trunc(x / pi)) / 2.0);
        return x - k * (2.0 * pi);
    }
    const double k = std::trunc((1.0 + std::trunc(-x / pi)) / 2.0);
    return x + k * (2.0 * pi);
}

// The two low bytes exchanged; the upper half of the result is clear.
inline uint32_t MSwapBytes16(uint32_t v) { return ((v & 0xFF) << 8) | ((v & 0xFFFF) >> 8); }
inline int32_t MSwapBytes16(int32_t v) { return int32_t(MSwapBytes16(uint32_t(v))); }
inline uint32_t MSwapBytes32(uint32_t v) { return __builtin_bswap32(v); }
inline int32_t MSwapBytes32(int32_t v) { return int32_t(MSwapBytes32(uint32_t(v))); }

// A count of zero or less touches nothing (and compares equal).
inline void MFillMemory(void* destination, uint8_t byte, int32_t n)
{
    if (n > 0)
        std::memset(destination, byte, size_t(n));
}
inline int MCompareMemory(const void* a, const void* b, int32_t n)
{
    return n >= 1 ? std::memcmp(a, b, size_t(n)) : 0;
}

// The first occurrence of byte in a NUL-terminated string, or null; byte 0
// finds the terminator.
inline const char* MFindByte(const char* text, char byte) { return std::strchr(text, byte); }

// a - b, wrapping around on overflow as 32-bit arithmetic does.
inline int MSubtract(int a, int b) { return int(uint32_t(a) - uint32_t(b)); }

// The processor's SIMD extensions, each 0 or 1; filled once at start-up by
// MDetectSimdFeatures before any worker thread exists, read-only afterwards.
struct MSimdFeatures {
    uint8_t sse = 0;
    uint8_t sse2 = 0;
    uint8_t sse3 = 0;
    uint8_t ssse3 = 0;
    uint8_t sse41 = 0;
    uint8_t sse42 = 0;
};

// Leaf 1 of the processor identification: ECX in the low half, EDX in the high
// half; 0 where the processor cannot tell.
uint64_t MGetProcessorFeatureWords();
uint32_t MGetProcessorFeatureEdx();

// Sets the six flags from MGetProcessorFeatureWords.
void MDetectSimdFeatures();
const MSimdFeatures& MGetSimdFeatures();
// Replaces the flags, so that tests can run both paths of a SIMD operation.
void MSetSimdFeaturesForTesting(const MSimdFeatures& features);
inline bool MHasSSE() { return MGetSimdFeatures().sse != 0; }
inline bool MHasSSE2() { return MGetSimdFeatures().sse2 != 0; }

// Vector math on doubles, shared with the signal layer. Destinations may be
// the source.
void MVectorSinCos(double* sinOut, double* cosOut, const double* source, int32_t count);
void MVectorScaleInPlace(double* values, int32_t count, double factor);
// Each (x, y) pair divided by its length, lengths below 1e-10 counting as 1e-10.
void MVectorNormalize2D(double* destination, const double* source, int32_t count);
