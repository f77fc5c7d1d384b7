#pragma once

#include <cstdint>

// The SSE kernels behind the vector operations of MVectorMath.h. Each walks
// its destination (or only array) in the same order: single elements up to a
// 16-byte boundary, blocks of 16 and then of 4 floats with aligned stores,
// then single elements.
float MSimdMaxAbs(const float* x, int32_t n); // needs n >= 4
float MSimdSum(const float* x, int32_t n);
void MSimdClamp(float* x, int32_t n, float low, float high);
void MSimdScale(float* x, int32_t n, float k);
void MSimdScaledCopy(float* dst, const float* src, int32_t n, float k);
void MSimdMultiplyAdd(float* dst, const float* src, int32_t n, float k);
void MSimdMix(float* dst, const float* a, const float* b, int32_t n, float ka, float kb);
