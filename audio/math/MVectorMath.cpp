/*
 * Implements the array operations declared in MVectorMath.h. The first group checks MHasSSE on
 * every call and hands the whole array to the matching MSimd kernel; otherwise it runs a scalar
 * loop with the same per-element formula. The rest are plain loops, plus conjugate multiplication,
 * a stereo split by SSE2 shuffles, and an in-place linear resample. Complex arrays are interleaved
 * (re, im) pairs, so a count n reaches float index 2n - 1.
 */
#include "audio/math/MVectorMath.h"

#include "audio/math/MSimdKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// --- Operations with an SSE kernel --------------------------------------------

float MVectorMaxAbs(const float* x, int32_t n)
{
    // An empty or negative count returns 0 before x[0] is read.
    if (n <= 0)
        return 0;
    // The kernel needs at least 4 elements, so 1 to 3 elements take the scalar loop even with SSE.
    if (n >= 4 && MHasSSE())
        return MSimdMaxAbs(x, n);
    float m = std::fabs(x[0]);
    for (int32_t i = 1; i < n; ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

// The SSE path is taken for any n, so small and non-positive counts are left to MSimdSum. The
// scalar path adds strictly left to right in float.
float MVectorSum(const float* x, int32_t n)
{
    if (MHasSSE())
        return MSimdSum(x, n);
    float s = 0;
    for (int32_t i = 0; i < n; ++i)
        s += x[i];
    return s;
}

void MVectorClamp(float* x, int32_t n, float low, float high)
{
    if (MHasSSE())
        return MSimdClamp(x, n, low, high);
    // With low > high, min(x, high) is at most high, which is below low, so every element would
    // become low.
    for (int32_t i = 0; i < n; ++i)
        x[i] = std::max(low, std::min(x[i], high));
}

void MVectorScaleInPlace(float* x, int32_t n, float k)
{
    if (MHasSSE())
        return MSimdScale(x, n, k);
    for (int32_t i = 0; i < n; ++i)
        x[i] = x[i] * k;
}

void MVectorScaledCopy(float* dst, const float* src, int32_t n, float k)
{
    if (MHasSSE())
        return MSimdScaledCopy(dst, src, n, k);
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[i] * k;
}

void MVectorMultiplyAdd(float* dst, const float* src, int32_t n, float k)
{
    if (MHasSSE())
        return MSimdMultiplyAdd(dst, src, n, k);
    for (int32_t i = 0; i < n; ++i)
        dst[i] = dst[i] + src[i] * k;
}

void MVectorMix(float* dst, const float* a, const float* b, int32_t n, float ka, float kb)
{
    if (MHasSSE())
        return MSimdMix(dst, a, b, n, ka, kb);
    for (int32_t i = 0; i < n; ++i)
        dst[i] = a[i] * ka + b[i] * kb;
}

// --- Plain loops ----------------------------------------------------------------

float MVectorMax(const float* x, int32_t n) { return n > 0 ? x[MVectorMaxIndex(x, n)] : 0; }

void MVectorMinMax(const float* x, int32_t n, float* min, float* max)
{
    // Both extremes start at x[0], so a one-element array gives min == max, and the loop never
    // runs for n <= 0.
    float lo = n > 0 ? x[0] : 0, hi = lo;
    for (int32_t i = 1; i < n; ++i) {
        lo = std::min(lo, x[i]);
        hi = std::max(hi, x[i]);
    }
    *min = lo;
    *max = hi;
}

// Only a strictly greater value moves best, so ties keep the first index: {1, 3, 3} gives 1. For n
// <= 0 it returns 0, which MVectorMax checks before indexing.
int32_t MVectorMaxIndex(const float* x, int32_t n)
{
    int32_t best = 0;
    for (int32_t i = 1; i < n; ++i)
        if (x[i] > x[best])
            best = i;
    return best;
}

// For {3, 4} the result is 9 + 16 = 25, accumulated in float.
float MVectorDotProduct(const float* x, int32_t n)
{
    float s = 0;
    for (int32_t i = 0; i < n; ++i)
        s += x[i] * x[i];
    return s;
}

// Passing x as both dst and src is allowed because each element is read before it is written at
// the same index.
void MVectorAddScalarInPlace(float* x, int32_t n, float v) { MVectorAddScalar(x, x, n, v); }

void MVectorAddInPlace(float* dst, const float* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] += src[i];
}

void MVectorAddScalar(float* dst, const float* src, int32_t n, float v)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[i] + v;
}

// A NaN compares false and is left unchanged.
void MVectorThresholdBelow(double* x, int32_t n, double level)
{
    for (int32_t i = 0; i < n; ++i)
        if (x[i] < level)
            x[i] = level;
}

// Each integer is converted before the multiply, so k sets the full scale: with k = 1/32768,
// -32768 maps to -1.0.
void MVectorConvertS16ToFloat(float* dst, const int16_t* src, int32_t n, float k)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = float(src[i]) * k;
}

void MVectorConvertS32ToFloat(float* dst, const int32_t* src, int32_t n, float k)
{
    // Integers above 2^24 in magnitude are rounded by the float conversion before k is applied.
    for (int32_t i = 0; i < n; ++i)
        dst[i] = float(src[i]) * k;
}

void MVectorMultiply(float* dst, const float* a, const float* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}

void MVectorMultiplyComplex(float* dst, const float* a, const float* b, int32_t n)
{
    // i steps over floats, two per pair. Both parts are computed before either store, which is why
    // dst may alias a or b. For (1+2i)(3+4i): re = 3 - 8 = -5, im = 4 + 6 = 10.
    for (int32_t i = 0; i < 2 * n; i += 2) {
        const float re = a[i] * b[i] - a[i + 1] * b[i + 1];
        const float im = a[i] * b[i + 1] + a[i + 1] * b[i];
        dst[i] = re;
        dst[i + 1] = im;
    }
}

void MVectorMagnitudeComplex(float* dst, const float* src, int32_t n)
{
    // Squares in double cannot overflow; the root is rounded once to float.
    for (int32_t i = 0; i < n; ++i) {
        const double re = src[2 * i], im = src[2 * i + 1];
        dst[i] = float(std::sqrt(re * re + im * im));
    }
}

void MVectorMagnitudeComplex(double* dst, const double* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = std::sqrt(src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1]);
}

void MVectorPhaseComplex(float* dst, const float* src, int32_t n)
{
    // Results lie in [-pi, pi]; a (0, 0) pair yields 0.
    for (int32_t i = 0; i < n; ++i)
        dst[i] = std::atan2(src[2 * i + 1], src[2 * i]);
}

void MVectorSinCos(float* sinOut, float* cosOut, const float* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const float x = src[i];
        sinOut[i] = std::sin(x);
        cosOut[i] = std::cos(x);
    }
}

void MVectorSqrt(float* dst, const float* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = std::sqrt(src[i]);
}

// A negative src with a non-integer e gives NaN, as std::pow does.
void MVectorPower(float* dst, const float* src, int32_t n, float e)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = std::pow(src[i], e);
}

// --- Own operations ---------------------------------------------------------------

void MVectorMultiplyConjugate(float* dst, const float* a, const float* b, int32_t n)
{
    // For a = 1+2i and b = 3+4i: re = 3 + 8 = 11, im = 6 - 4 = 2. As in MVectorMultiplyComplex,
    // both are computed before the stores.
    for (int32_t i = 0; i < 2 * n; i += 2) {
        const float re = a[i] * b[i] + a[i + 1] * b[i + 1];
        const float im = a[i + 1] * b[i] - a[i] * b[i + 1];
        dst[i] = re;
        dst[i + 1] = im;
    }
}

void MDeinterleaveStereo(void* left, void* right, const void* src, int32_t words)
{
    // Unaligned loads and stores of whole words, so that none of the three needs
    // 4-byte alignment; shuffles move bits unchanged (NaN payloads included).
    auto* l = static_cast<unsigned char*>(left);
    auto* r = static_cast<unsigned char*>(right);
    const auto* s = static_cast<const unsigned char*>(src);
    // An odd word count leaves the last word unread, because frames rounds down.
    const int32_t frames = words / 2;
    int32_t i = 0;
    // Each pass reads 32 bytes (4 frames) and writes 16 bytes to each side. The shuffle gathers
    // lefts in the low half and rights in the high half, so unpacklo yields L0 L1 L2 L3 and
    // unpackhi yields R0 R1 R2 R3.
    for (; i + 4 <= frames; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8 * i)); // L0 R0 L1 R1
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8 * i + 16)); // L2 R2 L3 R3
        const __m128i pa = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0)); // L0 L1 R0 R1
        const __m128i pb = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0)); // L2 L3 R2 R3
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l + 4 * i), _mm_unpacklo_epi64(pa, pb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 4 * i), _mm_unpackhi_epi64(pa, pb));
    }
    // The 0 to 3 leftover frames are copied word by word with memcpy, which stays defined at any
    // alignment.
    for (; i < frames; ++i) {
        std::memcpy(l + 4 * i, s + 8 * i, 4);
        std::memcpy(r + 4 * i, s + 8 * i + 4, 4);
    }
}

namespace {

// Reads x[k] and x[k + 1], so p must stay below the last source index. Truncation equals floor
// because p is never negative here. For p = 2.25 the result is 0.75 * x[2] + 0.25 * x[3].
float LinearAt(const float* x, double p)
{
    const auto k = int32_t(p);
    const double f = p - k;
    return float(double(x[k]) * (1 - f) + double(x[k + 1]) * f);
}

} // namespace

void MVectorResampleLinear(float* x, int32_t from, int32_t to)
{
    // Fewer than two targets, no source values, or equal lengths leave x unchanged.
    if (to <= 1 || from <= 0 || from == to)
        return;
    // A single source value has no neighbour to interpolate with, so it is copied into every slot.
    if (from == 1) {
        for (int32_t i = 1; i < to; ++i)
            x[i] = x[0];
        return;
    }
    // step maps the first and last targets onto the first and last sources. For from = 3 and to =
    // 5, step is 0.5, so x[2] reads position 1.0 and x[3] reads position 1.5.
    const double step = double(from - 1) / double(to - 1);
    if (from < to) {
        // Downwards, so that no source value is overwritten before it is read.
        x[to - 1] = x[from - 1];
        // With step < 1, target i reads at most index i, and slots above i are already done.
        // Writing to - 1 first is harmless because it lies beyond every source index.
        for (int32_t i = to - 2; i >= 1; --i)
            x[i] = LinearAt(x, i * step);
    } else {
        // With step > 1, target i reads at index i or above, so the slots already overwritten
        // below i are never read again.
        for (int32_t i = 1; i <= to - 2; ++i)
            x[i] = LinearAt(x, i * step);
        // Written last because slot to - 1 lies inside the source range, and the loop may still
        // read it.
        x[to - 1] = x[from - 1];
    }
}
