#include "audio/math/MFFT.h"

#include "audio/math/MVectorMath.h"
#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

#include <xmmintrin.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// The real transform of N samples is a complex transform of M = N/2 points
// z[n] = x[2n] + i x[2n+1], held in two split arrays (real parts, imaginary
// parts): a bit-reversed gather fused with the first two radix-2 stages, then
// radix-4 passes of two stages each, then the split step that turns Z into the
// packed spectrum (with a last single stage fused into it when the stage count
// is odd). The inverse merges the spectrum into Z in place and runs the same
// complex transform with real and imaginary parts exchanged, which conjugates
// it.
//
// Every step is one template over the element type: float for the scalar
// path, __m128 for four lanes at once. Both run the same operations in the
// same order, so the two paths give the same bits.

namespace {

// Floats aligned for SSE loads.
struct AlignedFloats {
    explicit AlignedFloats(int32_t n)
        : values(static_cast<float*>(std::aligned_alloc(64, (size_t(n) * sizeof(float) + 63) / 64 * 64)))
    {
        if (!values)
            throw std::bad_alloc();
    }
    ~AlignedFloats() { std::free(values); }
    AlignedFloats(const AlignedFloats&) = delete;
    AlignedFloats& operator=(const AlignedFloats&) = delete;
    float* values;
};

std::atomic<int64_t> specificationsBuilt {0};

} // namespace

struct MFFTSpecification {
    explicit MFFTSpecification(int32_t length, bool normalizeInverse);

    int32_t points; // M = N / 2
    // Index r < M/4 of the gather: the bit reversal of r over log2(M) - 2 bits.
    std::vector<int32_t> reversed;
    // Index h + j for the stage of half size h: exp(-i pi j / h).
    AlignedFloats passRe, passIm;
    // Index h + j for the pass of quarter size h: exp(-3 i pi j / 2h).
    AlignedFloats tripleRe, tripleIm;
    // Index k <= M/2: exp(-2 pi i k / N).
    AlignedFloats splitRe, splitIm;
    // The merge step's factor: 1/N for a normalised inverse, 1 otherwise.
    float inverseFactor;
};

struct MFFTWorkBuffer {
    explicit MFFTWorkBuffer(int32_t points) : re(points), im(points) {}
    AlignedFloats re, im;
};

MFFTSpecification::MFFTSpecification(int32_t length, bool normalizeInverse)
    : points(length / 2),
      passRe(points),
      passIm(points),
      tripleRe(points),
      tripleIm(points),
      splitRe(points / 2 + 1),
      splitIm(points / 2 + 1),
      inverseFactor(normalizeInverse ? 1.0f / float(length) : 1.0f)
{
    const int32_t quarter = points / 4;
    const int32_t bits = MLog2Int(quarter);
    reversed.resize(size_t(quarter));
    for (int32_t r = 0; r < quarter; ++r) {
        int32_t q = 0;
        for (int32_t b = 0; b < bits; ++b)
            q |= ((r >> b) & 1) << (bits - 1 - b);
        reversed[size_t(r)] = q;
    }
    constexpr double pi = 3.14159265358979323846;
    for (int32_t h = 1; h < points; h *= 2)
        for (int32_t j = 0; j < h; ++j) {
            passRe.values[h + j] = float(std::cos(pi * j / h));
            passIm.values[h + j] = float(-std::sin(pi * j / h));
            tripleRe.values[h + j] = float(std::cos(1.5 * pi * j / h));
            tripleIm.values[h + j] = float(-std::sin(1.5 * pi * j / h));
        }
    for (int32_t k = 0; k <= points / 2; ++k) {
        splitRe.values[k] = float(std::cos(2 * pi * k / length));
        splitIm.values[k] = float(-std::sin(2 * pi * k / length));
    }
}

namespace {

// The element types of the two paths.
struct ScalarLanes {
    using T = float;
    static constexpr int32_t Width = 1;
    static T Load(const float* p) { return *p; }
    static void Store(float* p, T v) { *p = v; }
    static T LoadUnaligned(const float* p) { return *p; }
    static T Splat(float v) { return v; }
};

struct SseLanes {
    using T = __m128;
    static constexpr int32_t Width = 4;
    static T Load(const float* p) { return _mm_load_ps(p); }
    static void Store(float* p, T v) { _mm_store_ps(p, v); }
    static T LoadUnaligned(const float* p) { return _mm_loadu_ps(p); }
    static T Splat(float v) { return _mm_set1_ps(v); }
};

// --- The complex transform ------------------------------------------------------

// The 4-point transform of (a, b, c, d) = (z[r], z[r + M/2], z[r + M/4], z[r + 3M/4]):
// the first two radix-2 stages of the bit-reversed sequence.
template <typename L>
struct Dft4 {
    using T = typename L::T;
    T re[4], im[4];
    Dft4(T ar, T ai, T br, T bi, T cr, T ci, T dr, T di)
    {
        const T y0r = ar + br, y0i = ai + bi, y1r = ar - br, y1i = ai - bi;
        const T y2r = cr + dr, y2i = ci + di, y3r = cr - dr, y3i = ci - di;
        re[0] = y0r + y2r;
        im[0] = y0i + y2i;
        re[2] = y0r - y2r;
        im[2] = y0i - y2i;
        re[1] = y1r + y3i;
        im[1] = y1i - y3r;
        re[3] = y1r - y3i;
        im[3] = y1i + y3r;
    }
};

// Reads the M interleaved points of src (the real part at src[2n + realOffset],
// the imaginary part at the other word) in bit-reversed order into re and im,
// through the first two stages.
void GatherRadix4(ScalarLanes, const MFFTSpecification& s, const float* src, int32_t realOffset, float* re,
                  float* im)
{
    const int32_t quarter = s.points / 4, io = 1 - realOffset;
    for (int32_t r = 0; r < quarter; ++r) {
        const float* a = src + 2 * r;
        const float* b = a + 2 * (2 * quarter);
        const float* c = a + 2 * quarter;
        const float* d = a + 2 * (3 * quarter);
        const Dft4<ScalarLanes> y(a[realOffset], a[io], b[realOffset], b[io], c[realOffset], c[io],
                                  d[realOffset], d[io]);
        const int32_t q = 4 * s.reversed[size_t(r)];
        for (int t = 0; t < 4; ++t) {
            re[q + t] = y.re[t];
            im[q + t] = y.im[t];
        }
    }
}

// Four consecutive r at once; each lane's four outputs are transposed into a row.
void GatherRadix4(SseLanes, const MFFTSpecification& s, const float* src, int32_t realOffset, float* re,
                  float* im)
{
    const int32_t quarter = s.points / 4;
    const auto split = [realOffset](const float* p, __m128& real, __m128& imag) {
        const __m128 lo = _mm_loadu_ps(p), hi = _mm_loadu_ps(p + 4);
        const __m128 even = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 odd = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        real = realOffset == 0 ? even : odd;
        imag = realOffset == 0 ? odd : even;
    };
    for (int32_t r = 0; r < quarter; r += 4) {
        __m128 ar, ai, br, bi, cr, ci, dr, di;
        split(src + 2 * r, ar, ai);
        split(src + 2 * (r + 2 * quarter), br, bi);
        split(src + 2 * (r + quarter), cr, ci);
        split(src + 2 * (r + 3 * quarter), dr, di);
        Dft4<SseLanes> y(ar, ai, br, bi, cr, ci, dr, di);
        _MM_TRANSPOSE4_PS(y.re[0], y.re[1], y.re[2], y.re[3]);
        _MM_TRANSPOSE4_PS(y.im[0], y.im[1], y.im[2], y.im[3]);
        for (int l = 0; l < 4; ++l) {
            const int32_t q = 4 * s.reversed[size_t(r + l)];
            _mm_store_ps(re + q, y.re[l]);
            _mm_store_ps(im + q, y.im[l]);
        }
    }
}

// The stages of half size h and 2h in one pass over groups of 4h points: with
// w = exp(-i pi j / 2h), the points j + h, j + 2h and j + 3h are turned by
// w^2, w and w^3, then combined without further products.
template <typename L>
void Radix4Pass(const MFFTSpecification& s, float* re, float* im, int32_t h)
{
    using T = typename L::T;
    const float* w2r = s.passRe.values + h;
    const float* w2i = s.passIm.values + h;
    const float* w1r = s.passRe.values + 2 * h;
    const float* w1i = s.passIm.values + 2 * h;
    const float* w3r = s.tripleRe.values + h;
    const float* w3i = s.tripleIm.values + h;
    for (int32_t g = 0; g < s.points; g += 4 * h)
        for (int32_t j = 0; j < h; j += L::Width) {
            float* r0 = re + g + j;
            float* i0 = im + g + j;
            const T a0r = L::Load(r0), a0i = L::Load(i0);
            T xr = L::Load(r0 + h), xi = L::Load(i0 + h);
            T wr = L::Load(w2r + j), wi = L::Load(w2i + j);
            const T a1r = xr * wr - xi * wi, a1i = xr * wi + xi * wr;
            xr = L::Load(r0 + 2 * h);
            xi = L::Load(i0 + 2 * h);
            wr = L::Load(w1r + j);
            wi = L::Load(w1i + j);
            const T a2r = xr * wr - xi * wi, a2i = xr * wi + xi * wr;
            xr = L::Load(r0 + 3 * h);
            xi = L::Load(i0 + 3 * h);
            wr = L::Load(w3r + j);
            wi = L::Load(w3i + j);
            const T a3r = xr * wr - xi * wi, a3i = xr * wi + xi * wr;
            const T b0r = a0r + a1r, b0i = a0i + a1i, b1r = a0r - a1r, b1i = a0i - a1i;
            const T b2r = a2r + a3r, b2i = a2i + a3i, b3r = a2r - a3r, b3i = a2i - a3i;
            L::Store(r0, b0r + b2r);
            L::Store(i0, b0i + b2i);
            L::Store(r0 + 2 * h, b0r - b2r);
            L::Store(i0 + 2 * h, b0i - b2i);
            // b1 - i b3 and b1 + i b3.
            L::Store(r0 + h, b1r + b3i);
            L::Store(i0 + h, b1i - b3r);
            L::Store(r0 + 3 * h, b1r - b3i);
            L::Store(i0 + 3 * h, b1i + b3r);
        }
}

// The last stage, of half size M/2, when the stage count is odd.
template <typename L>
void Radix2Pass(const MFFTSpecification& s, float* re, float* im, int32_t h)
{
    using T = typename L::T;
    for (int32_t j = 0; j < h; j += L::Width) {
        const T wr = L::Load(s.passRe.values + h + j), wi = L::Load(s.passIm.values + h + j);
        const T ar = L::Load(re + j), ai = L::Load(im + j);
        const T br = L::Load(re + j + h), bi = L::Load(im + j + h);
        const T tr = br * wr - bi * wi, ti = br * wi + bi * wr;
        L::Store(re + j, ar + tr);
        L::Store(im + j, ai + ti);
        L::Store(re + j + h, ar - tr);
        L::Store(im + j + h, ai - ti);
    }
}

// The forward complex transform of the M interleaved points of src into re and
// im in natural order (see GatherRadix4 for realOffset). A last single stage
// is left to the caller when deferLastStage is set; returns whether it was.
template <typename L>
bool ComplexTransform(const MFFTSpecification& s, const float* src, int32_t realOffset, float* re, float* im,
                      bool deferLastStage)
{
    const int32_t io = 1 - realOffset;
    if (s.points == 1) {
        re[0] = src[realOffset];
        im[0] = src[io];
        return false;
    }
    if (s.points == 2) {
        re[0] = src[realOffset] + src[2 + realOffset];
        im[0] = src[io] + src[2 + io];
        re[1] = src[realOffset] - src[2 + realOffset];
        im[1] = src[io] - src[2 + io];
        return false;
    }
    GatherRadix4(L(), s, src, realOffset, re, im);
    int32_t h = 4;
    for (; 4 * h <= s.points; h *= 4)
        Radix4Pass<L>(s, re, im, h);
    if (h == s.points)
        return false;
    if (deferLastStage)
        return true;
    Radix2Pass<L>(s, re, im, h);
    return false;
}

// --- The real split and merge steps ---------------------------------------------

// Lanes in reverse order: the mirrored bins M - k - 3 .. M - k ascending.
inline float Reverse(float v) { return v; }
inline __m128 Reverse(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// Interleaved (re, im) pairs: one pair, or four from two registers.
inline void StorePairs(float* p, float r, float i)
{
    p[0] = r;
    p[1] = i;
}
inline void StorePairs(float* p, __m128 r, __m128 i)
{
    _mm_storeu_ps(p, _mm_unpacklo_ps(r, i));
    _mm_storeu_ps(p + 4, _mm_unpackhi_ps(r, i));
}
inline void LoadPairs(const float* p, float& r, float& i)
{
    r = p[0];
    i = p[1];
}
inline void LoadPairs(const float* p, __m128& r, __m128& i)
{
    const __m128 lo = _mm_loadu_ps(p), hi = _mm_loadu_ps(p + 4);
    r = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    i = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
}

// Visits k = 1 .. end - 1, Width at once while they fit, then one at a time.
template <typename L, typename Body>
void ForBins(int32_t end, Body body)
{
    int32_t k = 1;
    for (; k + L::Width <= end; k += L::Width)
        body(L(), k);
    for (; k < end; ++k)
        body(ScalarLanes(), k);
}

// Width values from p on, in reverse lane order when reversed.
template <typename L>
typename L::T LoadLanes(const float* p, bool reversed)
{
    const typename L::T v = L::LoadUnaligned(p);
    return reversed ? Reverse(v) : v;
}

// One split pair: X[k] = E + W O and X[M - k] = conj(E - W O), with E and O
// the even and odd halves recovered from Z[k] and Z[M - k] and
// W = exp(-2 pi i k / N); offset is added to every value.
template <typename L>
struct SplitPair {
    using T = typename L::T;
    T kr, ki, mr, mi;
    SplitPair(T zkr, T zki, T zmr, T zmi, T wr, T wi, T offset)
    {
        const T half = L::Splat(0.5f);
        const T er = half * (zkr + zmr), ei = half * (zki - zmi);
        const T orr = half * (zki + zmi), oi = half * (zmr - zkr);
        const T pr = wr * orr - wi * oi, pi = wr * oi + wi * orr;
        kr = (er + pr) + offset;
        ki = (ei + pi) + offset;
        mr = (er - pr) + offset;
        mi = (pi - ei) + offset;
    }
};

// DC and Nyquist from Z[0], bin M/2 from Z[M/2] (its own conjugate's mirror).
void SplitEnds(int32_t m, float z0r, float z0i, float zhr, float zhi, float* data, float offset)
{
    data[0] = (z0r + z0i) + offset;
    data[1] = (z0r - z0i) + offset;
    if (m >= 2) {
        data[m] = zhr + offset;
        data[m + 1] = -zhi + offset;
    }
}

// The packed spectrum from Z in natural order.
template <typename L>
void SplitStep(const MFFTSpecification& s, const float* re, const float* im, float* data, float offset)
{
    const int32_t m = s.points;
    SplitEnds(m, re[0], im[0], re[m / 2], im[m / 2], data, offset);
    ForBins<L>(m / 2, [&](auto lanes, int32_t k) {
        using Lanes = decltype(lanes);
        const int32_t mk = m - k - (Lanes::Width - 1);
        const SplitPair<Lanes> x(Lanes::LoadUnaligned(re + k), Lanes::LoadUnaligned(im + k),
                                 LoadLanes<Lanes>(re + mk, true), LoadLanes<Lanes>(im + mk, true),
                                 Lanes::LoadUnaligned(s.splitRe.values + k),
                                 Lanes::LoadUnaligned(s.splitIm.values + k), Lanes::Splat(offset));
        StorePairs(data + 2 * k, x.kr, x.ki);
        StorePairs(data + 2 * mk, Reverse(x.mr), Reverse(x.mi));
    });
}

// The split step fused with the last stage of half size h = M/2, which gives
// Z[j] = a[j] + w a[j + h] and Z[j + h] = a[j] - w a[j + h] with
// w = exp(-i pi j / h). Step k makes the bins k, M/2 - k, M/2 + k and M - k.
template <typename L>
void SplitStepWithLastStage(const MFFTSpecification& s, const float* re, const float* im, float* data,
                            float offset)
{
    const int32_t m = s.points, h = m / 2;
    // Z[j] and Z[j + h] for Width values of j from j0 on (reversed: down from j0 + Width - 1).
    const auto lastStage = [&](auto lanes, int32_t j0, bool reversed, auto& z) {
        using Lanes = decltype(lanes);
        const auto ar = LoadLanes<Lanes>(re + j0, reversed), ai = LoadLanes<Lanes>(im + j0, reversed);
        const auto br = LoadLanes<Lanes>(re + j0 + h, reversed), bi = LoadLanes<Lanes>(im + j0 + h, reversed);
        const auto wr = LoadLanes<Lanes>(s.passRe.values + h + j0, reversed);
        const auto wi = LoadLanes<Lanes>(s.passIm.values + h + j0, reversed);
        const auto tr = br * wr - bi * wi, ti = br * wi + bi * wr;
        z[0] = ar + tr;
        z[1] = ai + ti;
        z[2] = ar - tr;
        z[3] = ai - ti;
    };
    float z0[4];
    lastStage(ScalarLanes(), 0, false, z0);
    SplitEnds(m, z0[0], z0[1], z0[2], z0[3], data, offset);
    // Bins M/4 and 3M/4 pair with each other.
    const int32_t q = m / 4;
    float zq[4];
    lastStage(ScalarLanes(), q, false, zq);
    const SplitPair<ScalarLanes> middle(zq[0], zq[1], zq[2], zq[3], s.splitRe.values[q], s.splitIm.values[q],
                                        offset);
    StorePairs(data + 2 * q, middle.kr, middle.ki);
    StorePairs(data + 2 * (m - q), middle.mr, middle.mi);
    ForBins<L>(q, [&](auto lanes, int32_t k) {
        using Lanes = decltype(lanes);
        using T = typename Lanes::T;
        const int32_t w = Lanes::Width, k2 = h - k - (w - 1);
        const T e = Lanes::Splat(offset);
        T zk[4], z2[4]; // Z[k], Z[k + h]; Z[h - k], Z[M - k]
        lastStage(lanes, k, false, zk);
        lastStage(lanes, k2, true, z2);
        const SplitPair<Lanes> x(zk[0], zk[1], z2[2], z2[3], Lanes::LoadUnaligned(s.splitRe.values + k),
                                 Lanes::LoadUnaligned(s.splitIm.values + k), e);
        StorePairs(data + 2 * k, x.kr, x.ki);
        StorePairs(data + 2 * (m - k - (w - 1)), Reverse(x.mr), Reverse(x.mi));
        const SplitPair<Lanes> y(z2[0], z2[1], zk[2], zk[3], LoadLanes<Lanes>(s.splitRe.values + k2, true),
                                 LoadLanes<Lanes>(s.splitIm.values + k2, true), e);
        StorePairs(data + 2 * k2, Reverse(y.kr), Reverse(y.ki));
        StorePairs(data + 2 * (h + k), y.mr, y.mi);
    });
}

// The inverse of the split step, in place on the packed spectrum, scaled by
// factor: Z[k] = E + i O and Z[M - k] = conj(E - i O).
template <typename L>
void MergeStep(const MFFTSpecification& s, float* data)
{
    const int32_t m = s.points;
    const float c = s.inverseFactor;
    const float x0 = data[0], xn = data[1];
    data[0] = c * (x0 + xn);
    data[1] = c * (x0 - xn);
    if (m >= 2) {
        data[m] = 2 * c * data[m];
        data[m + 1] = -2 * c * data[m + 1];
    }
    ForBins<L>(m / 2, [&](auto lanes, int32_t k) {
        using Lanes = decltype(lanes);
        using T = typename Lanes::T;
        const int32_t mk = m - k - (Lanes::Width - 1);
        const T f = Lanes::Splat(c);
        T xkr, xki, xmr, xmi;
        LoadPairs(data + 2 * k, xkr, xki);
        LoadPairs(data + 2 * mk, xmr, xmi);
        xmr = Reverse(xmr);
        xmi = Reverse(xmi);
        const T wr = Lanes::LoadUnaligned(s.splitRe.values + k),
                wi = Lanes::LoadUnaligned(s.splitIm.values + k);
        const T er = f * (xkr + xmr), ei = f * (xki - xmi);
        const T dr = f * (xkr - xmr), di = f * (xki + xmi);
        const T orr = dr * wr + di * wi, oi = di * wr - dr * wi;
        StorePairs(data + 2 * k, er - oi, ei + orr);
        StorePairs(data + 2 * mk, Reverse(er + oi), Reverse(orr - ei));
    });
}

// x[2n] = re[n], x[2n + 1] = im[n].
template <typename L>
void Interleave(int32_t points, const float* re, const float* im, float* data)
{
    int32_t n = 0;
    for (; n + L::Width <= points; n += L::Width)
        StorePairs(data + 2 * n, L::Load(re + n), L::Load(im + n));
    for (; n < points; ++n)
        StorePairs(data + 2 * n, re[n], im[n]);
}

template <typename L>
void Forward(const MFFTSpecification& s, MFFTWorkBuffer& w, float* data)
{
    // The offset keeps every later magnitude, phase and logarithm away from an exact zero.
    constexpr float offset = 1e-15f;
    if (ComplexTransform<L>(s, data, 0, w.re.values, w.im.values, true))
        SplitStepWithLastStage<L>(s, w.re.values, w.im.values, data, offset);
    else
        SplitStep<L>(s, w.re.values, w.im.values, data, offset);
}

template <typename L>
void Inverse(const MFFTSpecification& s, MFFTWorkBuffer& w, float* data)
{
    // With real and imaginary parts exchanged on the way in and out, the
    // forward transform computes the inverse.
    MergeStep<L>(s, data);
    ComplexTransform<L>(s, data, 1, w.re.values, w.im.values, false);
    Interleave<L>(s.points, w.im.values, w.re.values, data);
}

// The SSE forms need at least four lanes of work in every step.
bool UseSse(const MFFTSpecification& s) { return s.points >= 16 && MHasSSE(); }

bool IsValidLength(int32_t length)
{
    return length >= 2 && length <= (1 << 24) && (length & (length - 1)) == 0;
}

} // namespace

MFFT::MFFT() = default;

MFFT::MFFT(const MFFT& other) : NormalizeInverse(other.NormalizeInverse), InverseScale(other.InverseScale)
{
    if (other.Length > 0)
        MFFTCreate(*this, other.Length);
}

MFFT& MFFT::operator=(const MFFT& other)
{
    if (this != &other) {
        MFFTFree(*this);
        Length = 0;
        Order = 0;
        NormalizeInverse = other.NormalizeInverse;
        InverseScale = other.InverseScale;
        if (other.Length > 0)
            MFFTCreate(*this, other.Length);
    }
    return *this;
}

MFFT::~MFFT() = default;

void MFFTCreate(MFFT& fft, int32_t length)
{
    if (length == fft.Length)
        return;
    if (!IsValidLength(length))
        throw MException(TranslateText("The FFT length must be a power of two from 2 to 16777216."),
                         MErrorInvalidArgument);
    auto specification = std::make_unique<MFFTSpecification>(length, fft.NormalizeInverse);
    auto work = std::make_unique<MFFTWorkBuffer>(length / 2);
    ++specificationsBuilt;
    fft.Specification = std::move(specification);
    fft.WorkBuffer = std::move(work);
    fft.Order = MLog2Int(length);
    fft.Length = length;
}

void MFFTFree(MFFT& fft)
{
    fft.Specification.reset();
    fft.WorkBuffer.reset();
}

void MFFTForward(MFFT& fft, float* data)
{
    if (!fft.Specification || !fft.WorkBuffer)
        return;
    if (UseSse(*fft.Specification))
        Forward<SseLanes>(*fft.Specification, *fft.WorkBuffer, data);
    else
        Forward<ScalarLanes>(*fft.Specification, *fft.WorkBuffer, data);
}

void MFFTInverse(MFFT& fft, float* data)
{
    if (!fft.Specification || !fft.WorkBuffer)
        return;
    if (UseSse(*fft.Specification))
        Inverse<SseLanes>(*fft.Specification, *fft.WorkBuffer, data);
    else
        Inverse<ScalarLanes>(*fft.Specification, *fft.WorkBuffer, data);
    if (std::fabs(double(fft.InverseScale) - 1.0) >= 1e-20)
        MVectorScaleInPlace(data, fft.Length, fft.InverseScale);
}

int64_t MFFTSpecificationsBuilt() { return specificationsBuilt; }

void MSpectrumMultiplyConjugate(float* dst, const float* a, const float* b, int32_t n)
{
    if (n < 2)
        return;
    dst[0] = a[0] * b[0];
    dst[1] = a[1] * b[1];
    MVectorMultiplyConjugate(dst + 2, a + 2, b + 2, n / 2 - 1);
}

void MSpectrumMultiply(float* dst, const float* a, const float* b, int32_t n)
{
    if (n < 2)
        return;
    dst[0] = a[0] * b[0];
    dst[1] = a[1] * b[1];
    MVectorMultiplyComplex(dst + 2, a + 2, b + 2, n / 2 - 1);
}
