#pragma once

#include "foundation/core/MBasicMath.h"
#include "foundation/core/MNumeric.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// Array operations of the audio code over caller-owned arrays: floats,
// doubles, integers, and complex arrays as interleaved (re, im) pairs whose
// count is the number of pairs. Arguments are the arrays, then the count, then
// scalars. A count below 1 writes nothing; nothing allocates. The double forms
// MVectorSinCos and MVectorScaleInPlace come from foundation.

// With the SSE flag set these run the SSE kernels, otherwise scalar loops; the
// flag is read on every call. Element-wise results are the same bits on both
// paths; MVectorSum's SSE path adds in four lanes.
float MVectorMaxAbs(const float* x, int32_t n);
float MVectorSum(const float* x, int32_t n);
// Callers pass low <= high.
void MVectorClamp(float* x, int32_t n, float low, float high);
void MVectorScaleInPlace(float* x, int32_t n, float k);
void MVectorScaledCopy(float* dst, const float* src, int32_t n, float k);
// dst[i] + src[i] * k.
void MVectorMultiplyAdd(float* dst, const float* src, int32_t n, float k);
// a[i] * ka + b[i] * kb.
void MVectorMix(float* dst, const float* a, const float* b, int32_t n, float ka, float kb);

// 0 (both outputs 0) for an empty array.
float MVectorMax(const float* x, int32_t n);
void MVectorMinMax(const float* x, int32_t n, float* min, float* max);
// The first index of the maximum.
int32_t MVectorMaxIndex(const float* x, int32_t n);
// The sum of squares of x, in single precision.
float MVectorDotProduct(const float* x, int32_t n);
void MVectorAddScalarInPlace(float* x, int32_t n, float v);
void MVectorAddInPlace(float* dst, const float* src, int32_t n);
// dst may be src.
void MVectorAddScalar(float* dst, const float* src, int32_t n, float v);
// Every value below level becomes level.
void MVectorThresholdBelow(double* x, int32_t n, double level);
// float(src[i]) * k.
void MVectorConvertS16ToFloat(float* dst, const int16_t* src, int32_t n, float k);
void MVectorConvertS32ToFloat(float* dst, const int32_t* src, int32_t n, float k);
void MVectorMultiply(float* dst, const float* a, const float* b, int32_t n);
// Complex a[i] * b[i]; dst may be a or b.
void MVectorMultiplyComplex(float* dst, const float* a, const float* b, int32_t n);
void MVectorMagnitudeComplex(float* dst, const float* src, int32_t n);
void MVectorMagnitudeComplex(double* dst, const double* src, int32_t n);
// atan2(im, re).
void MVectorPhaseComplex(float* dst, const float* src, int32_t n);
void MVectorSinCos(float* sinOut, float* cosOut, const float* src, int32_t n);
void MVectorSqrt(float* dst, const float* src, int32_t n);
// src[i] raised to the power e.
void MVectorPower(float* dst, const float* src, int32_t n, float e);
// Every complex pair scaled to length 1; pairs shorter than 1e-10 are divided
// by 1e-10 instead, so a zero pair stays zero.
inline void MVectorReciprocal(double* dst, const double* src, int32_t n) { MVectorNormalize2D(dst, src, n); }

template <typename T>
concept MVectorWord32 = sizeof(T) == 4 && std::is_trivially_copyable_v<T>;
template <typename T>
concept MVectorWord64 = sizeof(T) == 8 && std::is_trivially_copyable_v<T>;

// Copies of 4-byte elements; MVectorMove allows overlapping ranges.
template <MVectorWord32 T>
void MVectorCopy(T* dst, const T* src, int32_t n)
{
    if (n > 0)
        std::memcpy(dst, src, size_t(n) * 4);
}
template <MVectorWord32 T>
void MVectorMove(T* dst, const T* src, int32_t n)
{
    if (n > 0)
        std::memmove(dst, src, size_t(n) * 4);
}
template <MVectorWord32 T>
void MVectorSet32(T* dst, int32_t n, const T& value)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = value;
}
template <MVectorWord64 T>
void MVectorSet64(T* dst, int32_t n, const T& value)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = value;
}
template <MVectorWord32 T>
void MVectorZero32(T* dst, int32_t n)
{
    if (n > 0)
        std::memset(static_cast<void*>(dst), 0, size_t(n) * 4);
}
template <MVectorWord64 T>
void MVectorZero64(T* dst, int32_t n)
{
    if (n > 0)
        std::memset(static_cast<void*>(dst), 0, size_t(n) * 8);
}

// a * conj(b) for n complex pairs; dst may be a or b.
void MVectorMultiplyConjugate(float* dst, const float* a, const float* b, int32_t n);
// Splits words / 2 stereo frames of two 4-byte words into left and right,
// copying the bits unchanged.
void MDeinterleaveStereo(void* left, void* right, const void* src, int32_t words);
// Stretches or shrinks the first `from` values of x in place to `to` values by
// linear interpolation; x[0] and the last value are kept exactly.
void MVectorResampleLinear(float* x, int32_t from, int32_t to);

inline float MLerp(float a, float b, float t) { return a * (1 - t) + b * t; }
// The Catmull-Rom value between p1 (t = 0) and p2 (t = 1).
inline double MInterpolateCubic(double p0, double p1, double p2, double p3, double t)
{
    return p1
        + t
        * (0.5 * (p2 - p0) + t * (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3 + t * 0.5 * (3 * (p1 - p2) + p3 - p0)));
}
// acc becomes v unless acc > v.
inline void MMaxAssign(float& acc, float v) { acc = acc > v ? acc : v; }
