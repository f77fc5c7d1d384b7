/*
 * Builds the fixed main and step shape tables once and turns shape positions into names. Get
 * creates the single instance on its first call, and the constructor fills all 16 main shapes and
 * all 37 step shapes. Eight main shapes come from one rising quarter-wave function each and the
 * rest from formulas over the period. The step shapes are ramps or formulas, with their mirror
 * images and complements made from earlier entries. MGetSignalShapeName splits a fractional
 * position into a main index and a fraction and names one shape or a blend of two.
 */
#include "audio/generator/MSignalShapes.h"

#include "audio/generator/MSignalGenerator.h"
#include "foundation/core/MNumeric.h"
#include "foundation/system/MRandom.h"
#include "foundation/text/MStringFormatter.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr int N = MSignalShapes::PeriodLength;
constexpr int L = MSignalShapes::StepLength;
constexpr double Pi = std::numbers::pi;

const char* const mainNames[MSignalShapes::MainCount] = {
    "Exponential",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Saw",  "Full saw",
    "Noise",          "Mess"};

const char* const stepNames[MSignalShapes::StepCount]
    = {"Default",         "Linear up",        "Linear down",
       "Sqr up",          "Sqr down",         "4th up",
       "4th down",        "SqrRoot up",       "SqrRoot down",
       "1/4th up",        "1/4th down",       "Sine up",
       "Sine down",       "Step left smooth", "Step right smooth",
       "Step left",       "Step right",       "Saw",
       "Saw down",        "Sine saw",         "Sine saw down",
       "Wobble 1",        "Wobble 2",         "Wobble 3",
       "Wobble 4",        "Wobble 1",         "Wobble 2",
       "Wobble 3",        "Wobble 4",         "Wobble 1 mirror",
       "Wobble 2 mirror", "Wobble 3 mirror",  "Wobble 4 mirror",
       "Wobble 1 mirror", "Wobble 2 mirror",  "Wobble 3 mirror",
       "Wobble 4 mirror"};

// Rises from q(0) to q(1) over a quarter period, falls back, repeats negated.
template <typename Q>
void FillQuarterWave(float* t, Q q)
{
    for (int j = 0; j < N; ++j) {
        // Each half period of 4096 samples runs x from 0 up to 1 and back to 0; j = 1024 gives x =
        // 0.5, and j = 6144 gives x = 1 in the negated half, so t = -q(1).
        const int h = j % 4096;
        const double s = j < 4096 ? 1.0 : -1.0;
        t[j] = float(s * q(std::min(h, 4096 - h) / 2048.0));
    }
}

template <typename F>
void FillStep(float* t, F f)
{
    // Dividing by 1023 makes the last sample land on t = 1 exactly.
    for (int i = 0; i < L; ++i)
        t[i] = float(f(i, i / 1023.0));
}

void Reverse(float* d, const float* u)
{
    for (int i = 0; i < L; ++i)
        d[L - 1 - i] = u[i];
}

void Complement(float* d, const float* u)
{
    for (int i = 0; i < L; ++i)
        d[i] = 1.0f - u[i];
}

} // namespace

const MSignalShapes& MSignalShapes::Get()
{
    // Constructed once on the first call; C++ runs a function-local static initializer only once,
    // even when first calls race.
    static const MSignalShapes* shapes = new MSignalShapes;
    return *shapes;
}

const MEnumNameTable MSignalShapes::MainNames(mainNames);

const char* MSignalShapes::GetMainName(int index) { return mainNames[index]; }
const char* MSignalShapes::GetStepName(int type) { return stepNames[type]; }

MSignalShapes::MSignalShapes()
{
    const auto sinQ = [](double x) { return std::sin(Pi * x / 2); };
    FillQuarterWave(Main[0], [](double x) { return std::pow(x, 4.0); });
    FillQuarterWave(Main[1], [](double x) { return x; });
    FillQuarterWave(Main[2], [&](double x) { return std::pow(sinQ(x), 8.0); });
    FillQuarterWave(Main[3], [&](double x) { return std::pow(sinQ(x), 4.0); });
    FillQuarterWave(Main[4], [&](double x) { return std::pow(sinQ(x), 2.0); });
    FillQuarterWave(Main[5], sinQ);
    FillQuarterWave(Main[9], [&](double x) { return std::sqrt(sinQ(x)); });
    FillQuarterWave(Main[10], [&](double x) { return std::pow(sinQ(x), 0.2); });

    for (int i = 0; i < N; ++i) {
        const double a = 2 * Pi * i / N;
        // Partials 1, 2 and 4, weighted 0.5, 0.3 and 0.1; "More harmonics" adds small 8th and 16th
        // partials to the same value.
        const float h = float(0.5 * std::sin(a) + 0.3 * std::sin(2 * a) + 0.1 * std::sin(4 * a));
        Main[6][i] = h;
        Main[7][i] = float(double(h) + 0.05 * std::sin(8 * a) + 0.02 * std::sin(16 * a));
        // Frequencies 1.1 .. 1.4 times the base do not fit the period, so this sum does not return
        // to its start; it is faded at both ends afterwards.
        Main[8][i] = float(0.3 * std::sin(a) + 0.2 * std::sin(1.1 * a) + 0.2 * std::sin(1.2 * a)
                           + 0.2 * std::sin(1.3 * a) + 0.1 * std::sin(1.4 * a));
        Main[11][i] = i < 4096 ? 1.0f : -1.0f;
        // Copied before the edge ramps are applied, so HardSquare keeps the bare ±1 jumps.
        HardSquare[i] = Main[11][i];
        // "Saw" falls from 1 to almost 0 over the period; "Full saw" falls from 1 to almost -1.
        Main[12][i] = float(1.0 - i / 8192.0);
        Main[13][i] = float(1.0 - i / 4096.0);
        const uint32_t v = (uint32_t(i) * 1111917978u) ^ 3437039906u;
        // A fixed integer mix of the index, reduced modulo 1000000 and mapped so that 0 .. 999999
        // covers -1 up to just below 1.
        Main[15][i] = float((v % 1000000u) * 0.000002 - 1.0);
    }
    for (int k = 0; k < 1024; ++k) {
        // A linear fade over the first and last 1024 samples, with both ends at 0 since k = 0
        // multiplies by 0.
        Main[8][k] = float(Main[8][k] * (k / 1023.0));
        Main[8][N - 1 - k] = float(Main[8][N - 1 - k] * (k / 1023.0));
    }
    for (int k = 0; k < 16; ++k) {
        // Each half of the rectangle rises over 16 samples and falls back over its last 16: index
        // 0 is 0, index 15 is 1, index 4095 is 0, and the negative half mirrors this.
        Main[11][k] = Main[11][4095 - k] = float(k / 15.0);
        Main[11][4096 + k] = Main[11][8191 - k] = float(-k / 15.0);
    }
    MRandom noise(0);
    // Values of 0 .. 32767 map onto -1 .. 1.
    for (int i = 0; i < N; ++i)
        Main[14][i] = float(noise.Next15Bits() * 2.0 / 32767.0 - 1.0);

    FillStep(Step[0], [](int, double) { return 1.0; });
    const auto ramp = [](double e) { return [e](int, double t) { return std::pow(t, e); }; };
    FillStep(Step[1], ramp(1.0));
    FillStep(Step[3], ramp(2.0));
    FillStep(Step[5], ramp(4.0));
    FillStep(Step[7], [](int, double t) { return std::sqrt(t); });
    FillStep(Step[9], ramp(0.25));
    // Half a cosine cycle, from 0 at t = 0 to 1 at t = 1.
    FillStep(Step[11], [](int, double t) { return 0.5 + 0.5 * std::sin(Pi * t - Pi / 2); });
    // Peaks at 1 in the middle and falls to 0.5 to the 8th power (about 0.004) at both ends.
    FillStep(Step[13], [](int, double t) { return std::pow(0.5 + 0.5 * std::cos(Pi * t - Pi / 2), 8.0); });
    FillStep(Step[15], [](int i, double) { return i >= 512 ? 1.0 : 0.0; });
    // The odd entries 1 .. 15 are mirrored in time into 2 .. 16.
    for (int t = 1; t < 17; t += 2)
        Reverse(Step[t + 1], Step[t]);
    // A triangle, 0 at both ends and 1 at the middle sample; entry 18 is its complement.
    FillStep(Step[17], [](int i, double) { return 1.0 - std::abs(2.0 * i / 1023.0 - 1.0); });
    Complement(Step[18], Step[17]);
    FillStep(Step[19], [](int, double t) { return 0.5 + 0.5 * std::sin(2 * Pi * t - Pi / 2); });
    Complement(Step[20], Step[19]);
    // Two families of four: the first member is a plain ramp, and the others repeat that ramp k
    // times across the step with a height growing from 0.8 to 1. For k = 2 at i = 767 the phase is
    // 1.4995 mod 1 = 0.4995.
    for (const auto& [first, e] : {std::pair {21, 1.6}, std::pair {25, 0.625}}) {
        FillStep(Step[first], ramp(e));
        for (int k = 2; k <= 4; ++k)
            FillStep(Step[first + k - 1], [k, e](int i, double t) {
                return std::pow(std::fmod(k * i / 1023.0, 1.0), e) * (0.8 + 0.2 * t);
            });
        // The four shapes of each family are mirrored into first + 8 .. first + 11, which fills 29
        // .. 36.
        for (int k = 0; k < 4; ++k)
            Reverse(Step[first + 8 + k], Step[first + k]);
    }
}

MString MGetSignalShapeName(double position)
{
    int index = 0;
    const double fraction = MSignalGenerator::SplitShapePosition(position, index);
    // Rounding to whole percents decides the case: a fraction of 0.996 rounds to 100 and names
    // only the next shape.
    const int p = MRoundToInt(fraction * 100);
    if (p == 0)
        return MSignalShapes::GetMainName(index);
    if (p == 100)
        return MSignalShapes::GetMainName(index + 1);
    // A fraction of 0.25 at index 5 gives "75% Sine, 25% Harmonics".
    return MStringFormatter("{0}% {1}, {2}% {3}")
        .Arg(100 - p)
        .Arg(MString(MSignalShapes::GetMainName(index)))
        .Arg(p)
        .Arg(MString(MSignalShapes::GetMainName(index + 1)))
        .ToString();
}
