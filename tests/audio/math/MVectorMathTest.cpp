/*
 * Tests the MVectorMath kernels: bit-for-bit agreement of the SSE and scalar paths at lengths 0 to
 * 40 and 8192 and at every float offset from 0 to 3, the scalar loops against direct arithmetic,
 * the SSE sum's lane order, and many library operations on small hand-worked inputs. Random
 * buffers come from fixed mt19937 seeds, so any failure repeats with the same data.
 * ExpectPathsAgree copies one shared buffer twice, runs an operation on each copy under one path,
 * and compares the destinations bit for bit, including a margin past the end. The parameterised
 * tests run each fixed-input check once per path.
 */
#include "audio/math/MVectorMath.h"

#include "tests/support/SimdPath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// The largest length tested; Buffer adds 8 floats so that offset 3 plus this length still fits.
constexpr int32_t LongLength = 8192;

// Lengths 0..40 cover every prologue, block and tail combination; 8192 is the
// wave-table length.
std::vector<int32_t> Lengths()
{
    std::vector<int32_t> lengths;
    for (int32_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    lengths.push_back(LongLength);
    return lengths;
}

// A 16-byte aligned array with room for a 3-float offset.
struct alignas(16) Buffer {
    // 8 floats past LongLength leave room for an offset of 3 and the overrun margin the path check
    // reads.
    float values[LongLength + 8];
    float* At(int offset) { return values + offset; }
};

// A fixed seed gives the same values in [-2, 2) on every run, and different seeds give the sources
// independent data.
std::unique_ptr<Buffer> RandomBuffer(uint32_t seed)
{
    auto buffer = std::make_unique<Buffer>();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (float& v : buffer->values)
        v = value(random);
    return buffer;
}

// Compares floats exactly: 0 and -0 differ, and equal NaNs match.
uint32_t Bits(float x) { return std::bit_cast<uint32_t>(x); }

// Runs an operation on fresh copies of the inputs with the SSE flag set and
// cleared, and expects the same bits in the destination.
void ExpectPathsAgree(const char* name, int32_t n, int dstOffset,
                      const std::function<void(float* dst)>& operation)
{
    // Made once and copied for each call, so both paths start from identical bits and any
    // difference comes from the operation.
    static const auto initial = RandomBuffer(7);
    auto sse = std::make_unique<Buffer>(*initial), scalar = std::make_unique<Buffer>(*initial);
    {
        test::SimdPath path(true);
        // The operation gets the destination at the offset; its sources are captured from other
        // buffers and stay unchanged.
        operation(sse->At(dstOffset));
    }
    {
        test::SimdPath path(false);
        operation(scalar->At(dstOffset));
    }
    // Past n plus a whole block, so that an overrun shows.
    for (int i = 0; i < std::min(n + dstOffset + 16, LongLength + 8); ++i)
        if (Bits(sse->values[i]) != Bits(scalar->values[i])) {
            ADD_FAILURE() << name << ": n " << n << ", destination offset " << dstOffset << ", element "
                          << i - dstOffset << ": " << sse->values[i] << " (SSE) vs " << scalar->values[i];
            return;
        }
}

// The sum in the SSE kernel's order: elements before the first 16-byte
// boundary and after the last whole group of four into lane 0, the groups
// lane-wise, then (lane 0 + lane 2) + (lane 1 + lane 3).
float LaneOrderSum(const float* x, int32_t n)
{
    float lane[4] = {};
    int32_t i = 0;
    // Runs at most three times on a 4-byte aligned array: at offset 1 from a 16-byte boundary,
    // elements 0 to 2 go into lane 0 and element 3 starts the first group.
    while (i < n && (reinterpret_cast<uintptr_t>(x + i) & 15) != 0)
        lane[0] += x[i++];
    // Whole groups of four add lane by lane; fewer than four left over fall to the tail loop.
    for (; n - i >= 4; i += 4)
        for (int j = 0; j < 4; ++j)
            lane[j] += x[i + j];
    for (; i < n; ++i)
        lane[0] += x[i];
    return (lane[0] + lane[2]) + (lane[1] + lane[3]);
}

} // namespace

TEST(MVectorMathKernels, ElementwiseKernelsGiveTheScalarBitsAtEveryLengthAndOffset)
{
    // Separate seeds keep the source data apart from the shared destination data.
    const auto a = RandomBuffer(11), b = RandomBuffer(12);
    for (int32_t n : Lengths())
        for (int d = 0; d < 4; ++d) {
            ExpectPathsAgree("MVectorScaleInPlace", n, d,
                             [&](float* x) { MVectorScaleInPlace(x, n, 0.37f); });
            ExpectPathsAgree("MVectorClamp", n, d, [&](float* x) { MVectorClamp(x, n, -0.5f, 1.25f); });
            // Source offsets vary apart from destination offsets, so misaligned loads and stores
            // are each tried against every alignment of the other.
            for (int s = 0; s < 4; ++s) {
                const float* src = a->At(s);
                ExpectPathsAgree("MVectorScaledCopy", n, d,
                                 [&](float* x) { MVectorScaledCopy(x, src, n, -1.7f); });
                ExpectPathsAgree("MVectorMultiplyAdd", n, d,
                                 [&](float* x) { MVectorMultiplyAdd(x, src, n, 0.61f); });
                // MVectorMix has two sources, so every pair of their offsets is tried at each
                // destination offset.
                for (int t = 0; t < 4; ++t)
                    ExpectPathsAgree("MVectorMix", n, d,
                                     [&](float* x) { MVectorMix(x, src, b->At(t), n, 0.3f, -1.9f); });
            }
        }
}

TEST(MVectorMathKernels, ScalarLoopsComputeTheOperations)
{
    // The agreement above is worth something only if the scalar path is right.
    test::SimdPath path(false);
    const auto a = RandomBuffer(21), b = RandomBuffer(22);
    auto x = RandomBuffer(23);
    const auto original = std::make_unique<Buffer>(*x);
    const int32_t n = 37;
    // Equality holds only if the scalar path computes a * 0.3 + b * -1.9 in exactly that order in
    // float.
    MVectorMix(x->values, a->values, b->values, n, 0.3f, -1.9f);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(x->values[i], a->values[i] * 0.3f + b->values[i] * -1.9f) << i;
    EXPECT_EQ(x->values[n], original->values[n]) << "nothing past n is written";
    *x = *original;
    MVectorMultiplyAdd(x->values, a->values, n, 0.61f);
    MVectorClamp(x->values, n, -0.5f, 1.25f);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(x->values[i], std::clamp(original->values[i] + a->values[i] * 0.61f, -0.5f, 1.25f)) << i;
}

TEST(MVectorMathKernels, SumAddsInFourLanesOnTheSsePath)
{
    const auto x = RandomBuffer(31);
    for (int32_t n : Lengths())
        for (int offset = 0; offset < 4; ++offset) {
            const float* values = x->At(offset);
            float indexOrder = 0, magnitude = 0;
            for (int32_t i = 0; i < n; ++i) {
                indexOrder += values[i];
                magnitude += std::fabs(values[i]);
            }
            float sse, scalar;
            {
                test::SimdPath path(true);
                sse = MVectorSum(values, n);
            }
            {
                test::SimdPath path(false);
                scalar = MVectorSum(values, n);
            }
            // The SSE result must equal the lane-order sum exactly and the scalar result the
            // index-order sum, not merely come close.
            ASSERT_EQ(Bits(sse), Bits(LaneOrderSum(values, n))) << "n " << n << ", offset " << offset;
            ASSERT_EQ(Bits(scalar), Bits(indexOrder)) << "n " << n << ", offset " << offset;
            // Both orders stay within the rounding bound of a float sum.
            ASSERT_LE(std::fabs(double(sse) - double(scalar)), 2.0 * n * 6e-8 * magnitude + 1e-30)
                << "n " << n;
        }
}

TEST(MVectorMathKernels, MaxAbsOfEveryShortLengthAndOffset)
{
    const auto x = RandomBuffer(41);
    // When n ends before the planted value at that offset, the maximum comes from the random
    // values alone.
    x->values[5] = -9.5f; // the maximum hides in the first four elements of some offsets
    for (int32_t n : Lengths())
        for (int offset = 0; offset < 4; ++offset) {
            const float* values = x->At(offset);
            float expected = 0;
            for (int32_t i = 0; i < n; ++i)
                expected = std::max(expected, std::fabs(values[i]));
            for (bool simd : {true, false}) {
                test::SimdPath path(simd);
                // Taking maxima of absolute values involves no rounding, so equality is exact on
                // both paths.
                ASSERT_EQ(MVectorMaxAbs(values, n), expected)
                    << "n " << n << ", offset " << offset << (simd ? " SSE" : " scalar");
            }
        }
}

using MVectorMathPaths = test::SimdPathTest;

INSTANTIATE_TEST_SUITE_P(BothPaths, MVectorMathPaths, testing::Bool(), test::SimdPathName);

TEST_P(MVectorMathPaths, EmptyAndShortArrays)
{
    // One real element, 42, which shows up in a result if a zero-length call reads it.
    const float none[1] = {42};
    EXPECT_EQ(MVectorSum(none, 0), 0);
    EXPECT_EQ(MVectorSum(none, -3), 0);
    EXPECT_EQ(MVectorMax(none, 0), 0);
    EXPECT_EQ(MVectorMaxIndex(none, 0), 0);
    float lo = 1, hi = 1;
    // With no elements both outputs are set to 0, replacing the 1 they held.
    MVectorMinMax(none, 0, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(MVectorMaxAbs(none, 0), 0) << "an empty array reads nothing";
    EXPECT_EQ(MVectorMaxAbs(none, -1), 0);

    // Shorter than one SSE register: the kernel would read past the end.
    const float shortValues[3] = {-0.25f, 3.5f, -4.0f};
    // expected[n] is the largest absolute value among the first n elements: 0, then 0.25, 3.5, 4.
    const float expected[4] = {0, 0.25f, 3.5f, 4.0f};
    for (int32_t n = 0; n <= 3; ++n)
        EXPECT_EQ(MVectorMaxAbs(shortValues, n), expected[n]) << "n " << n;

    const float fiveValues[5] = {-2, 1, 0.5f, 1.5f, -3};
    EXPECT_EQ(MVectorMaxAbs(fiveValues, 5), 3);
    const float ties[3] = {1, 3, 3};
    // Both 3s are the maximum; the index of the first is returned.
    EXPECT_EQ(MVectorMaxIndex(ties, 3), 1) << "the first occurrence";
    EXPECT_EQ(MVectorMax(ties, 3), 3);
    MVectorMinMax(fiveValues, 5, &lo, &hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 1.5f);
}

TEST_P(MVectorMathPaths, LibraryOperations)
{
    float x[4] = {1, 2, 3, 4};
    MVectorAddScalar(x, x, 4, 0.5f);
    EXPECT_EQ(x[0], 1.5f);
    EXPECT_EQ(x[3], 4.5f) << "source and destination may be the same array";
    // Three elements go from 2.5, 3.5, 4.5 back to 2, 3, 4; AddInPlace with x as both arrays then
    // doubles the first two to 4 and 6... giving 2 and 4 after the first subtraction from 1.5 and
    // 2.5: x becomes 2, 4, 3, 4.5.
    MVectorAddScalarInPlace(x, 3, -0.5f);
    MVectorAddInPlace(x, x, 2);
    EXPECT_EQ(x[0], 2);
    EXPECT_EQ(x[1], 4);
    EXPECT_EQ(x[2], 3);
    EXPECT_EQ(x[3], 4.5f) << "nothing past n";
    // The one-array form sums squares: 2^2 + 4^2 + 3^2 + 4.5^2.
    EXPECT_EQ(MVectorDotProduct(x, 4), 4 + 16 + 9 + 20.25f);

    double levels[4] = {-1, 0.5, 2, -0.0};
    // Values below 0.25 are raised to 0.25; -0.0 counts as below.
    MVectorThresholdBelow(levels, 4, 0.25);
    EXPECT_EQ(std::vector<double>(levels, levels + 4), (std::vector<double> {0.25, 0.5, 2, 0.25}));

    const int16_t s16[3] = {-32768, 1, 32767};
    const int32_t s32[3] = {INT32_MIN, 16777217, -3};
    float converted[3];
    // -32768 / 32768 is exactly -1, and 32767 / 32768 is exact in float.
    MVectorConvertS16ToFloat(converted, s16, 3, 1.0f / 32768);
    EXPECT_EQ(std::vector<float>(converted, converted + 3),
              (std::vector<float> {-1, 1.0f / 32768, 32767.0f / 32768}));
    // 16777217 is not exact in float and becomes 16777216 before halving to 8388608; INT32_MIN
    // halves to -1073741824.
    MVectorConvertS32ToFloat(converted, s32, 3, 0.5f);
    EXPECT_EQ(std::vector<float>(converted, converted + 3),
              (std::vector<float> {-1073741824.0f, 8388608, -1.5f}))
        << "converted to float first, then scaled";

    const float a[4] = {1, 2, 3, -4}, b[4] = {3, 4, -0.5f, 2};
    float product[4];
    MVectorMultiply(product, a, b, 4);
    EXPECT_EQ(std::vector<float>(product, product + 4), (std::vector<float> {3, 8, -1.5f, -8}));
    // Pairs are complex numbers: (1 + 2i)(3 + 4i) = -5 + 10i and (3 - 4i)(-0.5 + 2i) = 6.5 + 8i.
    MVectorMultiplyComplex(product, a, b, 2);
    EXPECT_EQ(std::vector<float>(product, product + 4), (std::vector<float> {-5, 10, 6.5f, 8}));
    // b is conjugated: (1 + 2i)(3 - 4i) = 11 + 2i and (3 - 4i)(-0.5 - 2i) = -9.5 - 4i.
    MVectorMultiplyConjugate(product, a, b, 2);
    EXPECT_EQ(std::vector<float>(product, product + 4), (std::vector<float> {11, 2, -9.5f, -4}));
    float inPlace[4] = {1, 2, 3, -4};
    // A number times its own conjugate is its squared length: 1 + 4 = 5 and 9 + 16 = 25, with zero
    // imaginary parts.
    MVectorMultiplyConjugate(inPlace, inPlace, inPlace, 2);
    EXPECT_EQ(std::vector<float>(inPlace, inPlace + 4), (std::vector<float> {5, 0, 25, 0}))
        << "dst may be a and b";

    const float pairs[4] = {3, 4, -1, 0};
    float magnitude[2], phase[2];
    MVectorMagnitudeComplex(magnitude, pairs, 2);
    // (-1, 0) lies on the negative real axis, so its phase is pi.
    MVectorPhaseComplex(phase, pairs, 2);
    EXPECT_EQ(magnitude[0], 5);
    EXPECT_EQ(magnitude[1], 1);
    EXPECT_FLOAT_EQ(phase[0], std::atan2(4.0f, 3.0f));
    EXPECT_FLOAT_EQ(phase[1], float(M_PI));
    const double widePairs[4] = {3e100, 4e100, 0, -2};
    double wideMagnitude[2];
    // The double form squares 3e100 and 4e100 to 9e200 and 1.6e201, which fit in a double, and
    // gives 5e100.
    MVectorMagnitudeComplex(wideMagnitude, widePairs, 2);
    EXPECT_DOUBLE_EQ(wideMagnitude[0], 5e100);
    EXPECT_EQ(wideMagnitude[1], 2);

    const float angles[2] = {0, float(M_PI / 6)};
    float sines[2], cosines[2];
    MVectorSinCos(sines, cosines, angles, 2);
    EXPECT_EQ(sines[0], 0);
    EXPECT_EQ(cosines[0], 1);
    EXPECT_FLOAT_EQ(sines[1], 0.5f);
    EXPECT_FLOAT_EQ(cosines[1], std::sqrt(3.0f) / 2);
    const float squares[3] = {0, 2.25f, 16};
    float roots[3];
    MVectorSqrt(roots, squares, 3);
    EXPECT_EQ(std::vector<float>(roots, roots + 3), (std::vector<float> {0, 1.5f, 4}));
    // 2.25^1.5 = 1.5^3 = 3.375 and 16^1.5 = 4^3 = 64.
    MVectorPower(roots, squares, 3, 1.5f);
    EXPECT_EQ(std::vector<float>(roots, roots + 3), (std::vector<float> {0, 3.375f, 64}));
}

TEST_P(MVectorMathPaths, ReciprocalScalesPairsToUnitLength)
{
    const double src[6] = {3, 4, 0, 0, 1e-12, 0};
    double dst[6];
    // Each pair is divided by its length: (3, 4) / 5 gives (0.6, 0.8); the zero pair gives 0 /
    // 1e-10 = 0; (1e-12, 0) gives 1e-12 / 1e-10 = 1e-2.
    MVectorReciprocal(dst, src, 3);
    EXPECT_DOUBLE_EQ(dst[0], 0.6);
    EXPECT_DOUBLE_EQ(dst[1], 0.8);
    EXPECT_EQ(dst[2], 0) << "a zero pair stays zero";
    EXPECT_EQ(dst[3], 0);
    EXPECT_DOUBLE_EQ(dst[4], 1e-2) << "lengths below 1e-10 count as 1e-10";
    EXPECT_EQ(dst[5], 0);
}

TEST_P(MVectorMathPaths, ResampleLinearInPlace)
{
    struct Case {
        std::vector<float> values;
        int32_t from, to;
        std::vector<float> expected;
    };
    // Target index i reads source position i * (from - 1) / (to - 1), which maps end to end: from
    // 5 to 4 reads positions 0, 4/3, 8/3 and 4, and position 4/3 interpolates 1 and 4 to 2;
    // elements past the smaller count keep their old values, and a target count of 1 or a source
    // count of 0 changes nothing.
    const Case cases[] = {
        {{0, 10, 0, 0, 0}, 2, 5, {0, 2.5f, 5, 7.5f, 10}},
        {{0, 1, 2, 3, 4}, 5, 3, {0, 2, 4, 3, 4}},
        {{0, 1, 4, 0, 0}, 3, 5, {0, 0.5f, 1, 2.5f, 4}}, // reads sources that a forward walk would overwrite
        {{0, 1, 4, 9, 16}, 5, 4, {0, 2, float(4.0 / 3 + 9 * 2.0 / 3), 16, 16}},
        {{7, 1, 2, 3}, 1, 4, {7, 7, 7, 7}},
        {{1, 2, 3}, 3, 1, {1, 2, 3}},
        {{1, 2, 3}, 3, 3, {1, 2, 3}},
        {{1, 2, 3}, 0, 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<float> x = c.values;
        MVectorResampleLinear(x.data(), c.from, c.to);
        EXPECT_EQ(x, c.expected) << "from " << c.from << " to " << c.to;
    }
}

TEST_P(MVectorMathPaths, CopiesFillsAndStereoSplit)
{
    float values[6] = {1, 2, 3, 4, 5, 6};
    // Overlapping ranges move as with memmove: each element shifts up by one.
    MVectorMove(values + 1, values, 4);
    EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float> {1, 1, 2, 3, 4, 6}));
    // Copies elements 4 and 5, that is 5 and 6, to the front.
    MVectorCopy(values, values + 4, 2);
    MVectorSet32(values + 2, 3, 0.5f);
    EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float> {4, 6, 0.5f, 0.5f, 0.5f, 6}));
    MVectorZero32(values + 1, 4);
    EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float> {4, 0, 0, 0, 0, 6}));
    double wide[3] = {1, 1, 1};
    MVectorSet64(wide, 2, -2.5);
    EXPECT_EQ(std::vector<double>(wide, wide + 3), (std::vector<double> {-2.5, -2.5, 1}));
    MVectorZero64(wide + 1, 2);
    EXPECT_EQ(std::vector<double>(wide, wide + 3), (std::vector<double> {-2.5, 0, 0}));
    MVectorSet32(values, -1, 9.0f);
    EXPECT_EQ(values[0], 4) << "a negative count writes nothing";

    // Seven words: three frames, the odd word is left alone. NaN payloads pass unchanged.
    const uint32_t src[7]
        = {0x7FC00001, 0xFFA00000, 0x3F800000, 0x80000000, 0x7F800001, 0x00000001, 0xDEADBEEF};
    uint32_t left[4] = {0, 0, 0, 0xAAAAAAAA}, right[4] = {0, 0, 0, 0xBBBBBBBB};
    // Seven words make three frames; the seventh is ignored, and the fourth slot of each output
    // keeps its sentinel.
    MDeinterleaveStereo(left, right, src, 7);
    EXPECT_EQ(std::vector<uint32_t>(left, left + 4),
              (std::vector<uint32_t> {0x7FC00001, 0x3F800000, 0x7F800001, 0xAAAAAAAA}));
    EXPECT_EQ(std::vector<uint32_t>(right, right + 4),
              (std::vector<uint32_t> {0xFFA00000, 0x80000000, 0x00000001, 0xBBBBBBBB}));

    // Longer runs (vector blocks and a tail) at every byte offset, as a file's
    // sample block may lie: 13 frames and an odd word.
    std::vector<uint32_t> words(27);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0x7FC00000u + uint32_t(i) * 0x01010101u;
    for (int offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE(offset);
        // Outputs are filled with 0xEE bytes, so any write past the thirteenth frame shows in
        // element 13.
        std::vector<unsigned char> in(offset + words.size() * 4), outLeft(offset + 14 * 4, 0xEE),
            outRight(offset + 14 * 4, 0xEE);
        std::memcpy(in.data() + offset, words.data(), words.size() * 4);
        // 27 words: 13 frames and one odd word that must not be written anywhere.
        MDeinterleaveStereo(outLeft.data() + offset, outRight.data() + offset, in.data() + offset, 27);
        std::vector<uint32_t> gotLeft(14), gotRight(14);
        std::memcpy(gotLeft.data(), outLeft.data() + offset, 14 * 4);
        std::memcpy(gotRight.data(), outRight.data() + offset, 14 * 4);
        for (int k = 0; k < 13; ++k) {
            EXPECT_EQ(gotLeft[k], words[2 * k]) << "left frame " << k;
            EXPECT_EQ(gotRight[k], words[2 * k + 1]) << "right frame " << k;
        }
        EXPECT_EQ(gotLeft[13], 0xEEEEEEEEu) << "nothing written past the frames";
        EXPECT_EQ(gotRight[13], 0xEEEEEEEEu);
    }
}

TEST(MVectorMath, ScalarHelpers)
{
    // At t = 0.25 the result is 2 + 0.25 * (6 - 2) = 3.
    EXPECT_EQ(MLerp(2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_EQ(MLerp(2.0f, 6.0f, 1.0f), 6.0f);
    // Catmull-Rom passes through p1 and p2 and reproduces a straight line.
    EXPECT_EQ(MInterpolateCubic(0, 1, 5, 2, 0), 1);
    EXPECT_EQ(MInterpolateCubic(0, 1, 5, 2, 1), 5);
    EXPECT_DOUBLE_EQ(MInterpolateCubic(1, 2, 3, 4, 0.3), 2.3);
    // At t = 0.5 Catmull-Rom gives (-p0 + 9 p1 + 9 p2 - p3) / 16 = (0 + 9 + 45 - 2) / 16 = 3.25.
    EXPECT_DOUBLE_EQ(MInterpolateCubic(0, 1, 5, 2, 0.5), 3.25);
    EXPECT_EQ(MMax(1.5f, -2.0f), 1.5f);
    float acc = 1;
    // MMaxAssign keeps the larger value: 0.5 leaves 1, and 3 replaces it.
    MMaxAssign(acc, 0.5f);
    EXPECT_EQ(acc, 1);
    MMaxAssign(acc, 3);
    EXPECT_EQ(acc, 3);
}
