/*
 * Checks analysis-window generation against values printed by a Python oracle script, on both the
 * SIMD and scalar paths through a fixture parameterised by a bool. ScipyWindows runs the script
 * once, parses one line per shape and length plus a final line of Bessel values, and caches the
 * result in a function-local static that every test shares. The tests compare generated values,
 * Sum, SumOfSquares, Type and Length; fixed length-five rows; lengths of one, zero and below zero;
 * an unknown type that must throw and leave the window as it was; EnsureHann regenerating only on
 * a change of length or type; and MBesselI0 against its own series.
 */
#include "audio/math/MAnalysisWindow.h"

#include "foundation/core/MException.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/SimdPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Its size sets how many lines are read per length, while values are stored under the name printed
// on each line, so the line order within a length doesn't matter but the count does.
const std::map<std::string, MSignalWindowType> shapeTypes = {
    {"Hann", MSignalWindowType::Hann},         {"Blackman", MSignalWindowType::Blackman},
    {"Bartlett", MSignalWindowType::Bartlett}, {"Hamming", MSignalWindowType::Hamming},
    {"Gauss", MSignalWindowType::Gauss},       {"Cosine", MSignalWindowType::Cosine},
    {"Lanczos", MSignalWindowType::Lanczos},   {"Kaiser", MSignalWindowType::Kaiser},
};

// Passed to the script in this order and read back in this order, so the script must print its
// blocks the same way.
constexpr int32_t OracleLengths[] = {5, 64, 4096};

struct Oracle {
    // Per length, per shape name: the expected values.
    std::map<int32_t, std::map<std::string, std::vector<double>>> windows;
    std::vector<double> i0; // numpy.i0 at 0, 1, 17.77526, 30
};

const Oracle& ScipyWindows()
{
    // The lambda runs on the first call only, so the Python process starts once per test binary
    // however many tests use the oracle.
    static const Oracle oracle = [] {
        std::vector<std::string> arguments;
        for (int32_t n : OracleLengths)
            arguments.push_back(std::to_string(n));
        std::istringstream text(test::RunPythonScript("audio/math/window_oracle.py", arguments));
        Oracle result;
        for (int32_t n : OracleLengths)
            for (size_t s = 0; s < shapeTypes.size(); ++s) {
                std::string line, name;
                std::getline(text, line);
                std::istringstream values(line);
                values >> name;
                // Reading stops at the end of the line, so a short line yields a short vector that
                // the size assertion in the shape test then reports.
                for (double v; values >> v;)
                    result.windows[n][name].push_back(v);
            }
        // The last line starts with a label token that is read and discarded before the i0 values.
        std::string name;
        text >> name;
        for (double v; text >> v;)
            result.i0.push_back(v);
        return result;
    }();
    return oracle;
}

// Copies GetCount floats starting at the address of item 0, so whole windows compare with ==.
std::vector<float> Values(const MAnalysisWindow& w)
{
    return std::vector<float>(w.Values.GetAt(0), w.Values.GetAt(0) + w.Values.GetCount());
}

// The SimdPath member lives as long as the test, so every generation call in the body runs on the
// path the parameter selects.
class MAnalysisWindowPaths : public testing::TestWithParam<bool> {
protected:
    test::SimdPath path_ {GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothPaths, MAnalysisWindowPaths, testing::Bool(), test::SimdPathName);

} // namespace

TEST_P(MAnalysisWindowPaths, ShapesMatchTheOracle)
{
    const Oracle& oracle = ScipyWindows();
    for (int32_t n : OracleLengths)
        for (const auto& [name, type] : shapeTypes) {
            const std::vector<double>& expected = oracle.windows.at(n).at(name);
            // Checks the oracle's count before indexing, so a short line stops this shape rather
            // than reading past the vector.
            ASSERT_EQ(expected.size(), size_t(n)) << name;
            MAnalysisWindow w;
            MGenerateAnalysisWindow(w, n, type);
            EXPECT_EQ(w.Type, type);
            EXPECT_EQ(w.Length, n);
            ASSERT_EQ(w.Values.GetCount(), n);
            double sum = 0, squares = 0;
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_NEAR(w.Values.GetItem(i), expected[size_t(i)], 1e-6)
                    << name << " " << n << ", value " << i;
                sum += expected[size_t(i)];
                squares += expected[size_t(i)] * expected[size_t(i)];
            }
            // Float sums of n terms: within n roundings of the exact sums.
            EXPECT_NEAR(w.Sum, sum, n * 1.2e-7 * sum + 1e-6) << name << " " << n;
            // At n = 4096 a Hann window sums to about 2047.5, so its tolerance is about 4096 *
            // 1.2e-7 * 2047.5, roughly 1.0.
            EXPECT_NEAR(w.SumOfSquares, squares, n * 1.2e-7 * squares + 1e-6) << name << " " << n;
        }
}

TEST_P(MAnalysisWindowPaths, LengthFiveRows)
{
    struct Row {
        MSignalWindowType type;
        std::vector<double> values;
    };
    // Expected values are rounded to five decimals, hence the 5e-6 tolerance below.
    const Row rows[] = {
        {MSignalWindowType::Hamming, {0.07672, 0.53836, 1, 0.53836, 0.07672}},
        {MSignalWindowType::Cosine, {0, 0.70711, 1, 0.70711, 0}},
        {MSignalWindowType::Lanczos, {0.84147, 0.95885, 1, 0.95885, 0.84147}},
        {MSignalWindowType::Gauss, {0.04394, 0.45783, 1, 0.45783, 0.04394}},
        {MSignalWindowType::Rectangular, {1, 1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        MAnalysisWindow w;
        MGenerateAnalysisWindow(w, 5, row.type);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(w.Values.GetItem(i), row.values[size_t(i)], 5e-6) << int(row.type) << ", value " << i;
    }
}

TEST_P(MAnalysisWindowPaths, ShortAndDegenerateWindows)
{
    MAnalysisWindow w;
    // Hann, Blackman and Bartlett are all ones at lengths 1 and 2, not the zero end samples longer
    // windows have.
    for (int32_t n : {1, 2})
        for (auto type :
             {MSignalWindowType::Hann, MSignalWindowType::Blackman, MSignalWindowType::Bartlett}) {
            MGenerateAnalysisWindow(w, n, type);
            EXPECT_EQ(Values(w), std::vector<float>(size_t(n), 1.0f)) << int(type) << ", length " << n;
        }
    // One sample is 1 for every shape, even those that divide by N - 1.
    for (int t = 0; t <= 8; ++t) {
        MGenerateAnalysisWindow(w, 1, MSignalWindowType(t));
        EXPECT_EQ(Values(w), std::vector<float> {1.0f}) << "type " << t;
        EXPECT_EQ(w.Sum, 1);
        EXPECT_EQ(w.SumOfSquares, 1);
    }
    // Zero and negative lengths empty the window and zero Length and both sums, rather than
    // throwing.
    for (int32_t n : {0, -4}) {
        MGenerateAnalysisWindow(w, n, MSignalWindowType::Gauss);
        EXPECT_EQ(w.Values.GetCount(), 0);
        EXPECT_EQ(w.Length, 0);
        EXPECT_EQ(w.Sum, 0);
        EXPECT_EQ(w.SumOfSquares, 0);
    }

    // The attenuation is in dB; at 10 the Kaiser beta is 0, so every sample is 1.
    w.KaiserAttenuation = 10;
    MGenerateAnalysisWindow(w, 16, MSignalWindowType::Kaiser);
    EXPECT_EQ(Values(w), std::vector<float>(16, 1.0f)) << "below 20 dB beta is 0";

    // Each value is exactly 1 and 4096 is exact in float, so both sums can be compared for
    // equality.
    MGenerateAnalysisWindow(w, 4096, MSignalWindowType::Rectangular);
    EXPECT_EQ(w.Sum, 4096);
    EXPECT_EQ(w.SumOfSquares, 4096);
}

TEST(MAnalysisWindow, UnknownTypeThrowsAndChangesNothing)
{
    MAnalysisWindow w;
    MGenerateAnalysisWindow(w, 8, MSignalWindowType::Blackman);
    const std::vector<float> before = Values(w);
    const float sum = w.Sum;
    // 9 lies just past the types cast above and -1 below them; each must throw before any field of
    // the length-8 Blackman window changes.
    for (int t : {9, -1}) {
        uint32_t code = 1;
        EXPECT_EQ(
            test::ExceptionMessage([&] { MGenerateAnalysisWindow(w, 16, MSignalWindowType(t)); }, &code),
            "Unknown signal window type.");
        EXPECT_EQ(code, uint32_t(MErrorGeneral));
        EXPECT_EQ(w.Type, MSignalWindowType::Blackman);
        EXPECT_EQ(w.Length, 8);
        EXPECT_EQ(Values(w), before);
        EXPECT_EQ(w.Sum, sum);
    }
}

TEST(MAnalysisWindow, EnsureHannRegeneratesOnlyWhenNeeded)
{
    MAnalysisWindow w;
    EXPECT_EQ(w.Type, MSignalWindowType::Hann);
    EXPECT_EQ(w.Length, 0);
    // A new window is Hann of length 0 with a Kaiser attenuation of 170.
    EXPECT_EQ(w.KaiserAttenuation, 170.0);
    w.EnsureHann(8);
    ASSERT_EQ(w.Values.GetCount(), 8);
    EXPECT_EQ(w.Values.GetItem(0), 0);
    w.Values.GetItem(0) = 7; // a mark that a regeneration would erase
    w.EnsureHann(8);
    EXPECT_EQ(w.Values.GetItem(0), 7);
    w.EnsureHann(16);
    EXPECT_EQ(w.Values.GetItem(0), 0);
    EXPECT_EQ(w.Length, 16);
    // Same length but a different type, so the next EnsureHann has to regenerate.
    MGenerateAnalysisWindow(w, 16, MSignalWindowType::Hamming);
    w.EnsureHann(16);
    EXPECT_EQ(w.Type, MSignalWindowType::Hann);
    EXPECT_EQ(w.Values.GetItem(0), 0);
}

TEST(MAnalysisWindow, BesselI0Series)
{
    const std::vector<double>& i0 = ScipyWindows().i0;
    ASSERT_EQ(i0.size(), 4u);
    EXPECT_EQ(MBesselI0(0), 1);
    EXPECT_NEAR(MBesselI0(1), i0[1], 1e-9 * i0[1]);
    EXPECT_NEAR(MBesselI0(17.77526), i0[2], 1e-9 * i0[2]);
    // At 30 the 25 terms fall short of the function: the series, not numpy.i0.
    double series = 1, term = 1;
    for (int k = 1; k <= 25; ++k) {
        term = term * 15 / k;
        series += term * term;
    }
    EXPECT_EQ(MBesselI0(30), series);
    // The truncated series falls short of numpy's value by a relative 1.6e-4, give or take 1e-5.
    EXPECT_NEAR((i0[3] - MBesselI0(30)) / i0[3], 1.6e-4, 0.1e-4);
}
