#include "graphics/kernels/MBlitRun.h"

#include <cstring>
#include <emmintrin.h>

namespace MColorOpKernel {

void CopySourceRun(MColor* pixels, const MColor* source, int32_t count, uint8_t alpha)
{
    if (count <= 0)
        return;
    // ((a + 1) * 255) >> 8 is a for every byte a: the pixels copy unchanged.
    if (alpha == 255) {
        std::memcpy(pixels, source, size_t(count) * sizeof(MColor));
        return;
    }
    // Per 32-bit lane: the alpha byte becomes ((a + 1) * alpha) >> 8; at most
    // 256 * 255, so the low 16-bit product holds it.
    const __m128i one = _mm_set1_epi32(1);
    const __m128i factor = _mm_set1_epi32(alpha);
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i a = _mm_add_epi32(_mm_srli_epi32(s, 24), one);
        const __m128i scaled = _mm_slli_epi32(_mm_srli_epi32(_mm_mullo_epi16(a, factor), 8), 24);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                         _mm_or_si128(_mm_and_si128(s, rgbMask), scaled));
    }
    for (; i < count; ++i)
        MColorOpRule::Apply<MColorOp::Copy>(pixels[i], source[i],
                                            MColorOpRule::ScaleAlpha(source[i].a, alpha));
}

void AlphablendSourceRun(MColor* pixels, const MColor* source, int32_t count, uint8_t alpha)
{
    // Per 16-bit lane B, G, R, A of two pixels: s * a + p * (255 - a), then
    // >> 8, a being each source pixel's scaled alpha. The largest sum,
    // 255 * 255, fits an unsigned lane; the alpha lanes are restored from p.
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i factor = _mm_set1_epi16(alpha);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const auto blendTwo = [&](__m128i s16, __m128i p16) {
        // Each pixel's alpha in all four of its lanes.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        a = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(a, one), factor), 8);
        const __m128i sum
            = _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(p16, _mm_sub_epi16(full, a)));
        return _mm_srli_epi16(sum, 8);
    };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* address = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i p = _mm_loadu_si128(address);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i low = blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(p, zero));
        const __m128i high = blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(p, zero));
        const __m128i rgb = _mm_andnot_si128(alphaMask, _mm_packus_epi16(low, high));
        _mm_storeu_si128(address, _mm_or_si128(rgb, _mm_and_si128(p, alphaMask)));
    }
    for (; i < count; ++i)
        MColorOpRule::Apply<MColorOp::Alphablend>(pixels[i], source[i],
                                                  MColorOpRule::ScaleAlpha(source[i].a, alpha));
}

void MixColumns(MColor* mixed, const MColor* row, const MBitmap::SampleTap* columns, int32_t count)
{
    // Per 16-bit lane: the left pixel times 255 - w plus the right one times
    // w, then >> 8, as MColor::Mix; two pixels at a time, each pair loaded as
    // one 64-bit word. 255 - w is w ^ 255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowHalf = _mm_set_epi16(0, 0, 0, 0, 255, 255, 255, 255);
    const auto weighted = [&](const MBitmap::SampleTap& tap) {
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tap.index));
        return _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero),
                               _mm_xor_si128(_mm_set1_epi16(tap.weight), lowHalf));
    };
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i a = weighted(columns[i]), b = weighted(columns[i + 1]);
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        const __m128i two = _mm_srli_epi16(sum, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(mixed + i), _mm_packus_epi16(two, two));
    }
    for (; i < count; ++i)
        mixed[i] = row[columns[i].index].Mix(row[columns[i].index + 1], columns[i].weight);
}

void MixRows(MColor* mixed, const MColor* upper, const MColor* lower, int32_t count, uint8_t weight)
{
    // Per 16-bit lane: upper * (255 - w) + lower * w, then >> 8; four pixels at a time.
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperWeight = _mm_set1_epi16(short(255 - weight)), lowerWeight = _mm_set1_epi16(weight);
    const auto mix = [&](__m128i u, __m128i l) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(u, upperWeight), _mm_mullo_epi16(l, lowerWeight)),
                              8);
    };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        const __m128i low = mix(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(l, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(l, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i)
        mixed[i] = upper[i].Mix(lower[i], weight);
}

} // namespace MColorOpKernel
