#include "audio/math/MSimdKernels.h"

#include <xmmintrin.h>

#include <initializer_list>
#include <type_traits>

namespace {

bool IsAligned(const float* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// Elements before p + i reaches a 16-byte boundary, at most n.
int32_t Prologue(const float* p, int32_t n)
{
    int32_t i = 0;
    while (i < n && !IsAligned(p + i))
        ++i;
    return i;
}

// From the aligned index i: blocks of 16, blocks of 4, then single elements.
template <typename Four, typename One>
void Blocks(int32_t i, int32_t n, Four four, One one)
{
    for (; n - i >= 16; i += 16) {
        four(i);
        four(i + 4);
        four(i + 8);
        four(i + 12);
    }
    for (; n - i >= 4; i += 4)
        four(i);
    for (; i < n; ++i)
        one(i);
}

// The whole walk over a destination that needs no source alignment.
template <typename Four, typename One>
void Walk(const float* dst, int32_t n, Four four, One one)
{
    const int32_t p = Prologue(dst, n);
    for (int32_t i = 0; i < p; ++i)
        one(i);
    Blocks(p, n, four, one);
}

// Aligned or unaligned by the tag: std::true_type or std::false_type.
template <typename Aligned>
__m128 Load(Aligned, const float* p)
{
    if constexpr (Aligned::value)
        return _mm_load_ps(p);
    else
        return _mm_loadu_ps(p);
}

// The walk of a destination with sources: the blocks load the sources aligned
// when all of them are aligned at the first aligned destination element.
// four(aligned, i) gets the tag for Load.
template <typename Four, typename One>
void WalkWithSources(const float* dst, int32_t n, std::initializer_list<const float*> sources, Four four,
                     One one)
{
    const int32_t p = Prologue(dst, n);
    for (int32_t i = 0; i < p; ++i)
        one(i);
    bool aligned = true;
    for (const float* source : sources)
        aligned = aligned && IsAligned(source + p);
    if (aligned)
        Blocks(
            p, n, [&](int32_t i) { four(std::true_type {}, i); }, one);
    else
        Blocks(
            p, n, [&](int32_t i) { four(std::false_type {}, i); }, one);
}

__m128 Abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

} // namespace

float MSimdMaxAbs(const float* x, int32_t n)
{
    // The first four elements are the initial lane maxima; the walk goes on from element 4.
    __m128 m = Abs(_mm_loadu_ps(x));
    const float* rest = x + 4;
    Walk(
        rest, n - 4, [&](int32_t i) { m = _mm_max_ps(m, Abs(_mm_load_ps(rest + i))); },
        [&](int32_t i) { m = _mm_max_ss(m, Abs(_mm_load_ss(rest + i))); });
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    return _mm_cvtss_f32(m);
}

float MSimdSum(const float* x, int32_t n)
{
    // Single elements go to lane 0, blocks lane-wise; the lanes end as (0 + 2) + (1 + 3).
    __m128 s = _mm_setzero_ps();
    Walk(
        x, n, [&](int32_t i) { s = _mm_add_ps(s, _mm_load_ps(x + i)); },
        [&](int32_t i) { s = _mm_add_ss(s, _mm_load_ss(x + i)); });
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
    return _mm_cvtss_f32(s);
}

void MSimdClamp(float* x, int32_t n, float low, float high)
{
    const __m128 lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
    Walk(
        x, n, [&](int32_t i) { _mm_store_ps(x + i, _mm_min_ps(_mm_max_ps(_mm_load_ps(x + i), lo), hi)); },
        [&](int32_t i) { _mm_store_ss(x + i, _mm_min_ss(_mm_max_ss(_mm_load_ss(x + i), lo), hi)); });
}

void MSimdScale(float* x, int32_t n, float k)
{
    const __m128 vk = _mm_set1_ps(k);
    Walk(
        x, n, [&](int32_t i) { _mm_store_ps(x + i, _mm_mul_ps(_mm_load_ps(x + i), vk)); },
        [&](int32_t i) { x[i] *= k; });
}

void MSimdScaledCopy(float* dst, const float* src, int32_t n, float k)
{
    const __m128 vk = _mm_set1_ps(k);
    WalkWithSources(
        dst, n, {src},
        [&](auto aligned, int32_t i) { _mm_store_ps(dst + i, _mm_mul_ps(Load(aligned, src + i), vk)); },
        [&](int32_t i) { dst[i] = src[i] * k; });
}

void MSimdMultiplyAdd(float* dst, const float* src, int32_t n, float k)
{
    const __m128 vk = _mm_set1_ps(k);
    WalkWithSources(
        dst, n, {src},
        [&](auto aligned, int32_t i) {
            _mm_store_ps(dst + i, _mm_add_ps(_mm_load_ps(dst + i), _mm_mul_ps(Load(aligned, src + i), vk)));
        },
        [&](int32_t i) { dst[i] = dst[i] + src[i] * k; });
}

void MSimdMix(float* dst, const float* a, const float* b, int32_t n, float ka, float kb)
{
    const __m128 vka = _mm_set1_ps(ka), vkb = _mm_set1_ps(kb);
    WalkWithSources(
        dst, n, {a, b},
        [&](auto aligned, int32_t i) {
            _mm_store_ps(
                dst + i,
                _mm_add_ps(_mm_mul_ps(Load(aligned, a + i), vka), _mm_mul_ps(Load(aligned, b + i), vkb)));
        },
        [&](int32_t i) { dst[i] = a[i] * ka + b[i] * kb; });
}
