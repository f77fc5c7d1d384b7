#include "graphics/color/MColorOpFunctor.h"

#include <emmintrin.h>

namespace MColorOpRule {

void CopyRun(MColor* pixels, int32_t count, MColor color)
{
    const __m128i four = _mm_set1_epi32(int(color.GetWord()));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), four);
    for (; i < count; ++i)
        pixels[i] = color;
}

void AlphablendRun(MColor* pixels, int32_t count, MColor color)
{
    const int a = color.a;
    // Per 16-bit lane B, G, R, A: s * a added to p * (255 - a), then >> 8.
    // The alpha lane gets weight 0 and is restored from the pixel. The largest
    // sum, 255 * 255, fits an unsigned 16-bit lane.
    const __m128i sourceTerm = _mm_set_epi16(0, short(color.r * a), short(color.g * a), short(color.b * a), 0,
                                             short(color.r * a), short(color.g * a), short(color.b * a));
    const short w = short(255 - a);
    const __m128i weight = _mm_set_epi16(0, w, w, w, 0, w, w, w);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    const auto blendTwo = [&](__m128i p8) {
        return _mm_srli_epi16(_mm_add_epi16(sourceTerm, _mm_mullo_epi16(p8, weight)), 8);
    };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* address = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i p = _mm_loadu_si128(address);
        const __m128i low = blendTwo(_mm_unpacklo_epi8(p, zero));
        const __m128i high = blendTwo(_mm_unpackhi_epi8(p, zero));
        const __m128i rgb = _mm_packus_epi16(low, high);
        _mm_storeu_si128(address, _mm_or_si128(rgb, _mm_and_si128(p, alphaMask)));
    }
    for (; i < count; ++i)
        Apply<MColorOp::Alphablend>(pixels[i], color, a);
}

} // namespace MColorOpRule
