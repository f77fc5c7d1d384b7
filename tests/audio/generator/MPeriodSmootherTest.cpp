/*
 * Tests MPeriodSmoother, which smooths one 8192-sample period with a kernel whose radius follows
 * the set width. The tests check that a narrow kernel stays close to the identity and that kernels
 * sum to one. They compare results at radii 30, 31 and 256 against a Python oracle's circular
 * convolution, and check that out-of-range widths give a bounded radius.
 */
#include "audio/generator/MPeriodSmoother.h"

#include "tests/audio/envelope/OracleNumbers.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

TEST(MPeriodSmoother, NarrowWidthIsCloseToTheIdentity)
{
    // The kernel is rebuilt only when the radius changes: 0.256 keeps the
    // radius 1 of the constructor's width 1, whose neighbours weigh under 2 %.
    MPeriodSmoother smoother;
    smoother.SetWidth(0.256);
    ASSERT_EQ(smoother.GetRadius(), 1);
    const std::vector<float>& kernel = smoother.GetKernel();
    ASSERT_EQ(kernel.size(), 3u);
    EXPECT_GT(kernel[1], 0.96f);
    EXPECT_LT(kernel[0], 0.02f);
    EXPECT_EQ(kernel[0], kernel[2]);

    // A single impulse at 100 shows the kernel itself: sample 100 gets the centre weight and 99
    // gets a side weight. Sample 102 lies beyond radius 1, so it stays exactly zero.
    std::vector<float> data(8192, 0.0f);
    data[100] = 1.0f;
    smoother.Process(data.data(), data.data());
    EXPECT_EQ(data[100], kernel[1]);
    EXPECT_EQ(data[99], kernel[0]);
    EXPECT_EQ(data[102], 0.0f);
}

TEST(MPeriodSmoother, KernelSumsToOne)
{
    MPeriodSmoother smoother;
    for (double width : {3.0, 30.0, 256.0}) {
        smoother.SetWidth(width);
        double sum = 0;
        for (float k : smoother.GetKernel())
            sum += k;
        // Checked for each width separately, so one bad width is named in the failure.
        EXPECT_NEAR(sum, 1.0, 1e-6) << width;
        EXPECT_GT(smoother.GetWeightSum(), 1.0);
    }
}

// The direct sum (r = 30) and the FFT path (r = 31, 256) against a circular convolution of the oracle.
TEST(MPeriodSmoother, BothPathsGiveTheCircularConvolution)
{
    for (int r : {30, 31, 256}) {
        SCOPED_TRACE(r);
        std::istringstream text(
            test::RunPythonScript("audio/generator/generator_oracle.py", {"smooth", std::to_string(r)}));
        std::string periodLine, smoothedLine;
        std::getline(text, periodLine);
        std::getline(text, smoothedLine);
        // The oracle prints two lines, the input period and its smoothed version, each expected to
        // hold 8192 numbers.
        const std::vector<double> period = test::OracleNumbers(periodLine),
                                  expected = test::OracleNumbers(smoothedLine);
        ASSERT_EQ(period.size(), 8192u);
        ASSERT_EQ(expected.size(), 8192u);
        std::vector<float> data(period.begin(), period.end());

        MPeriodSmoother smoother;
        smoother.SetWidth(r);
        ASSERT_EQ(smoother.GetRadius(), r);
        // In place, and a second time to reuse the kernel spectrum.
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass starts again from the unsmoothed data, so the second pass must reproduce
            // the first result and not smooth twice.
            std::vector<float> out = data;
            smoother.Process(out.data(), out.data());
            double worst = 0;
            for (size_t i = 0; i < 8192; ++i)
                worst = std::max(worst, std::abs(out[i] - expected[i]));
            EXPECT_LT(worst, 1e-5);
        }
    }
}

TEST(MPeriodSmoother, WidthIsBounded)
{
    MPeriodSmoother smoother;
    // Negative, NaN and huge widths must each still give a radius within [0, MaxRadius]. A
    // constant 0.5 signal must then come out unchanged, because the kernel sums to one.
    for (double width : {-5.0, double(NAN), 1e9}) {
        smoother.SetWidth(width);
        EXPECT_GE(smoother.GetRadius(), 0);
        EXPECT_LE(smoother.GetRadius(), MPeriodSmoother::MaxRadius);
        std::vector<float> data(8192, 0.5f);
        smoother.Process(data.data(), data.data());
        EXPECT_NEAR(data[100], 0.5f, 1e-5);
    }
}
