/*
 * Checks MFFT against numpy spectra from an oracle script, requires the SSE and scalar paths to
 * give identical bits, and covers round trips, the packed layout, inverse scaling options, table
 * reuse, copies, length limits and invalid input. NumpyFrame runs the script once for every length
 * and parses two lines per length, the frame and then its packed spectrum. Transformed creates a
 * transform for a frame's length on a chosen path and returns a transformed copy; SameBits
 * compares floats by their bit patterns. MFFTCreate must run before MFFTForward or MFFTInverse,
 * and NormalizeInverse takes effect only when Create builds tables for a length, while
 * InverseScale set afterwards still applies.
 */
#include "audio/math/MFFT.h"

#include "foundation/core/MException.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/SimdPath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One oracle entry: a float frame of n samples and its spectrum as n doubles in the transform's
// packed order.
struct OracleFrame {
    std::vector<float> frame;
    std::vector<double> spectrum; // packed as the transform packs it
};

// Powers of two from 2 to 32768, read back in this order; each must also be a valid MFFTCreate
// length.
constexpr int32_t FFTOracleLengths[] = {2, 4, 8, 16, 32, 64, 1024, 4096, 8192, 16384, 32768};

// numpy's random frame of n samples (one of FFTOracleLengths) and its spectrum;
// every length comes from one run of the script.
const OracleFrame& NumpyFrame(int32_t n)
{
    // Built on the first call and kept for the whole run; the frame line is read as floats and the
    // spectrum line as doubles.
    static const std::map<int32_t, OracleFrame> frames = [] {
        std::vector<std::string> arguments;
        for (int32_t length : FFTOracleLengths)
            arguments.push_back(std::to_string(length));
        std::istringstream text(test::RunPythonScript("audio/math/fft_oracle.py", arguments));
        std::map<int32_t, OracleFrame> result;
        for (int32_t length : FFTOracleLengths) {
            OracleFrame& frame = result[length];
            std::string line;
            std::getline(text, line);
            std::istringstream samples(line);
            for (float v; samples >> v;)
                frame.frame.push_back(v);
            std::getline(text, line);
            std::istringstream bins(line);
            for (double v; bins >> v;)
                frame.spectrum.push_back(v);
        }
        return result;
    }();
    return frames.at(n);
}

// The SimdPath covers MFFTCreate as well as the transform, so the tables and the transform use the
// same path.
std::vector<float> Transformed(const std::vector<float>& frame, bool simd, bool inverse = false)
{
    test::SimdPath path(simd);
    MFFT fft;
    MFFTCreate(fft, int32_t(frame.size()));
    std::vector<float> data = frame;
    if (inverse)
        MFFTInverse(fft, data.data());
    else
        MFFTForward(fft, data.data());
    return data;
}

// Compares by bit pattern, so 0 and -0 differ and identical NaNs match, which == would treat the
// other way.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
            return false;
    return true;
}

using MFFTPaths = test::SimdPathTest;

INSTANTIATE_TEST_SUITE_P(BothPaths, MFFTPaths, testing::Bool(), test::SimdPathName);

} // namespace

// A plain test because it runs both paths itself and compares their outputs.
TEST(MFFT, MatchesNumpyAndBothPathsGiveTheSameBits)
{
    for (int32_t n : FFTOracleLengths) {
        const OracleFrame& oracle = NumpyFrame(n);
        ASSERT_EQ(oracle.frame.size(), size_t(n));
        ASSERT_EQ(oracle.spectrum.size(), size_t(n));
        const std::vector<float> sse = Transformed(oracle.frame, true);
        const std::vector<float> scalar = Transformed(oracle.frame, false);
        EXPECT_TRUE(SameBits(sse, scalar)) << "forward, n " << n;

        // The error is measured against the largest bin, so bins near zero are held to an absolute
        // bound of 1e-5 times the peak.
        double largest = 0, error = 0;
        for (int32_t i = 0; i < n; ++i) {
            largest = std::max(largest, std::fabs(oracle.spectrum[size_t(i)]));
            error = std::max(error, std::fabs(double(sse[size_t(i)]) - oracle.spectrum[size_t(i)]));
        }
        EXPECT_LE(error, 1e-5 * largest) << "n " << n;

        // The inverse of numpy's spectrum (rounded to float) is the frame again.
        const std::vector<float> spectrum(oracle.spectrum.begin(), oracle.spectrum.end());
        const std::vector<float> back = Transformed(spectrum, true, true);
        EXPECT_TRUE(SameBits(back, Transformed(spectrum, false, true))) << "inverse, n " << n;
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[size_t(i)], oracle.frame[size_t(i)], 1e-5) << "n " << n << ", sample " << i;
    }
}

TEST_P(MFFTPaths, ForwardThenInverseReturnsTheFrame)
{
    const OracleFrame& oracle = NumpyFrame(4096);
    const int32_t n = 4096;
    MFFT fft;
    MFFTCreate(fft, n);
    std::vector<float> data = oracle.frame;
    MFFTForward(fft, data.data());
    MFFTInverse(fft, data.data());
    // The 1e-15 added to every bin comes back as 1e-15 / N at sample 0, too small to see.
    for (int32_t i = 0; i < n; ++i)
        ASSERT_NEAR(data[size_t(i)], oracle.frame[size_t(i)], 2e-6) << i;

    // Changed after MFFTCreate, yet the next inverse already halves the frame.
    fft.InverseScale = 0.5f;
    data = oracle.frame;
    MFFTForward(fft, data.data());
    MFFTInverse(fft, data.data());
    for (int32_t i = 0; i < n; ++i)
        ASSERT_NEAR(data[size_t(i)], 0.5f * oracle.frame[size_t(i)], 1e-6) << "InverseScale 0.5, " << i;

    // Set before MFFTCreate, so the inverse skips the 1 / N factor and the round trip gives n
    // times the frame, with the tolerance scaled by n as well.
    MFFT unnormalised;
    unnormalised.NormalizeInverse = false;
    MFFTCreate(unnormalised, n);
    data = oracle.frame;
    MFFTForward(unnormalised, data.data());
    MFFTInverse(unnormalised, data.data());
    for (int32_t i = 0; i < n; ++i)
        ASSERT_NEAR(data[size_t(i)], n * oracle.frame[size_t(i)], n * 2e-6) << "NormalizeInverse off, " << i;
    // Same length as before, so Create builds nothing and the inverse stays unnormalised; another
    // unnormalised inverse of the time-domain data gives values far larger than the frame.
    unnormalised.NormalizeInverse = true;
    MFFTCreate(unnormalised, n);
    MFFTInverse(unnormalised, data.data());
    EXPECT_GT(std::fabs(data[1]), 100 * std::fabs(oracle.frame[1]))
        << "the scaling rule is fixed when the tables are made for a length";
}

TEST_P(MFFTPaths, PackedBinComesBackAsASine)
{
    // The pair (a sin phi, -a cos phi) of bin k is the sine (2a/N) sin(2 pi k n / N + phi).
    const int32_t n = 1024;
    // For k = 1 sample 0 should be 2 * 3 / 1024 * sin(0.7), about 0.003775.
    const double a = 3.0, phi = 0.7;
    MFFT fft;
    MFFTCreate(fft, n);
    // 511 is N / 2 - 1, the last bin stored as a pair.
    for (int32_t k : {1, 5, 100, 511}) {
        std::vector<float> data(size_t(n), 0.0f);
        // Bin k's pair sits at floats 2k and 2k + 1; every other float is zero.
        data[size_t(2 * k)] = float(a * std::sin(phi));
        data[size_t(2 * k + 1)] = float(-a * std::cos(phi));
        MFFTInverse(fft, data.data());
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(data[size_t(i)], 2 * a / n * std::sin(2 * std::numbers::pi * k * i / n + phi), 1e-7)
                << "bin " << k << ", sample " << i;
    }
}

TEST_P(MFFTPaths, ZerosAndPowerSpectrum)
{
    MFFT fft;
    MFFTCreate(fft, 8);
    std::vector<float> zeros(8, 0.0f);
    MFFTForward(fft, zeros.data());
    // Every float of the forward transform of zeros is 1e-15f, not 0.
    EXPECT_EQ(zeros, std::vector<float>(8, 1e-15f)) << "no bin is ever an exact zero";

    const OracleFrame& oracle = NumpyFrame(64);
    std::vector<float> spectrum(oracle.spectrum.begin(), oracle.spectrum.end());
    std::vector<float> power = spectrum;
    // Passing one array as destination and both sources gives the power spectrum in place; the
    // first two floats are squared on their own, and each later pair becomes re^2 + im^2 with a
    // zero second float.
    MSpectrumMultiplyConjugate(power.data(), power.data(), power.data(), 64);
    EXPECT_EQ(power[0], spectrum[0] * spectrum[0]);
    EXPECT_EQ(power[1], spectrum[1] * spectrum[1]);
    for (int k = 1; k < 32; ++k) {
        const float re = spectrum[size_t(2 * k)], im = spectrum[size_t(2 * k + 1)];
        EXPECT_EQ(power[size_t(2 * k)], re * re + im * im) << "bin " << k;
        EXPECT_EQ(power[size_t(2 * k + 1)], 0) << "bin " << k;
    }
}

// The product of two spectra transforms back to the circular convolution.
TEST(MFFT, SpectrumProductIsCircularConvolution)
{
    // b has taps 0.5 at 0, 0.25 at 1 and -0.125 at n - 3, which wraps; for example expected[0] =
    // 0.5 a[0] + 0.25 a[63] - 0.125 a[3].
    constexpr int n = 64;
    std::vector<float> a(n), b(n, 0.0f), expected(n, 0.0f);
    for (int i = 0; i < n; ++i)
        a[size_t(i)] = float(std::sin(0.3 * i) + 0.1 * (i % 5));
    b[0] = 0.5f;
    b[1] = 0.25f;
    b[n - 3] = -0.125f;
    for (int i = 0; i < n; ++i)
        for (int m = 0; m < n; ++m)
            expected[size_t((i + m) % n)] += a[size_t(i)] * b[size_t(m)];
    MFFT fft;
    MFFTCreate(fft, n);
    MFFTForward(fft, a.data());
    MFFTForward(fft, b.data());
    // The inverse is normalised by default, so the product of the two spectra comes back as the
    // convolution without extra scaling.
    MSpectrumMultiply(a.data(), a.data(), b.data(), n);
    MFFTInverse(fft, a.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(a[size_t(i)], expected[size_t(i)], 1e-5) << i;
}

TEST(MFFT, CreateBuildsOnlyForANewLength)
{
    MFFT fft;
    EXPECT_EQ(fft.Length, 0);
    EXPECT_TRUE(fft.NormalizeInverse);
    EXPECT_EQ(fft.InverseScale, 1.0f);
    // The counter may be raised by other tests, so only its change is checked: one build for two
    // creates of 4096, then one more for 8192.
    const int64_t before = MFFTSpecificationsBuilt();
    MFFTCreate(fft, 4096);
    MFFTCreate(fft, 4096);
    EXPECT_EQ(MFFTSpecificationsBuilt(), before + 1);
    // Order is log2 of the length: 4096 gives 12, 8192 gives 13.
    EXPECT_EQ(fft.Order, 12);
    MFFTCreate(fft, 8192);
    EXPECT_EQ(MFFTSpecificationsBuilt(), before + 2);
    EXPECT_EQ(fft.Length, 8192);
    EXPECT_EQ(fft.Order, 13);

    fft.NormalizeInverse = false;
    fft.InverseScale = 0.25f;
    // The copy keeps length and both inverse settings but gets its own tables.
    const MFFT copy(fft);
    EXPECT_EQ(copy.Length, 8192);
    EXPECT_FALSE(copy.NormalizeInverse);
    EXPECT_EQ(copy.InverseScale, 0.25f);
    EXPECT_NE(copy.Specification.get(), fft.Specification.get()) << "the copy has tables of its own";

    // Free clears both the table pointer and the work buffer.
    MFFTFree(fft);
    EXPECT_EQ(fft.Specification, nullptr);
    EXPECT_EQ(fft.WorkBuffer, nullptr);
}

TEST(MFFT, CopyAssignmentCarriesTheInverseSettings)
{
    MFFT source;
    source.NormalizeInverse = false;
    source.InverseScale = 0.5f;
    MFFTCreate(source, 8);
    MFFT target;
    MFFTCreate(target, 16);
    // Assignment replaces the target's length 16 tables with a length 8 set of its own and copies
    // both inverse settings.
    target = source;
    EXPECT_EQ(target.Length, 8);
    EXPECT_EQ(target.Order, 3);
    EXPECT_FALSE(target.NormalizeInverse);
    EXPECT_EQ(target.InverseScale, 0.5f);
    EXPECT_NE(target.Specification.get(), source.Specification.get()) << "the target has tables of its own";

    // Unnormalised and scaled by a half: the round trip gives 8 / 2 times the frame.
    std::vector<float> data = {1, -2, 3, 0, 5, 1, -1, 2};
    MFFTForward(target, data.data());
    MFFTInverse(target, data.data());
    // For example 1 * 8 * 0.5 = 4 and -2 * 8 * 0.5 = -8.
    const float expected[] = {4, -8, 12, 0, 20, 4, -4, 8};
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_NEAR(data[i], expected[i], 1e-4) << i;
}

TEST(MFFT, TheLargestLengthIsAccepted)
{
    MFFT fft;
    // 1 << 24 is the largest accepted length; (1 << 24) + 1 and 1 << 25 below are rejected.
    MFFTCreate(fft, 1 << 24);
    EXPECT_EQ(fft.Length, 1 << 24);
    EXPECT_EQ(fft.Order, 24);
}

TEST(MFFT, InvalidLengthsThrowAndChangeNothing)
{
    MFFT fft;
    MFFTCreate(fft, 16);
    const MFFTSpecification* tables = fft.Specification.get();
    // Lengths below 2 (1 included), non-powers of two and lengths above 1 << 24 must each throw
    // MErrorInvalidArgument and keep the length 16 tables in place.
    for (int32_t length : {-8, 0, 1, 3, 12, 1000, (1 << 24) + 1, 1 << 25, INT32_MIN}) {
        uint32_t code = 0;
        test::ExceptionMessage([&] { MFFTCreate(fft, length); }, &code);
        EXPECT_EQ(code, uint32_t(MErrorInvalidArgument)) << "length " << length;
        EXPECT_EQ(fft.Length, 16);
        EXPECT_EQ(fft.Order, 4);
        EXPECT_EQ(fft.Specification.get(), tables);
    }

    // Default-constructed and never created: Forward and Inverse must leave the data as it was.
    MFFT never;
    std::vector<float> data = {1, 2, 3, 4};
    MFFTForward(never, data.data());
    MFFTInverse(never, data.data());
    EXPECT_EQ(data, (std::vector<float> {1, 2, 3, 4})) << "an FFT never created leaves the data alone";
}
