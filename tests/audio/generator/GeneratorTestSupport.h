#pragma once

#include "audio/generator/MSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace test {

// Samples in one period of the generator's output.
inline constexpr int N = MSignalGenerator::PeriodLength;
inline constexpr double TwoPi = 2 * std::numbers::pi;

// The largest difference between the samples and the expected values.
inline double WorstDifference(const float* a, const std::vector<double>& b)
{
    double worst = 0;
    for (size_t i = 0; i < b.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

} // namespace test
