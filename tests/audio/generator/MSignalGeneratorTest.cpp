/*
 * Checks the one-period Output table that the generator builds from its settings. The tests cover
 * the defaults, Reset, the Normal-mode shape, envelope, step and custom-sample blends, phase and
 * halving, Harmonics mode, and agreement with a Python oracle. They also check mode names, that
 * copies are independent and have their own locks, and that out-of-range or NaN settings still
 * give finite samples. Output holds N samples followed by two more that repeat the first two, and
 * several tests check that wrap. SetCustomSample writes the same three-cycle sine the oracle uses,
 * Output copies all N + 2 samples, and DifferingSamples counts mismatches.
 */
#include "audio/generator/MSignalGenerator.h"

#include "audio/envelope/MEnvelopeComputer.h"
#include "audio/generator/MSignalShapes.h"
#include "foundation/system/MSynchronizer.h"
#include "tests/audio/envelope/OracleNumbers.h"
#include "tests/audio/generator/GeneratorTestSupport.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using test::N;
using test::TwoPi;
using test::WorstDifference;

namespace {

// The custom sample the oracle uses too.
void SetCustomSample(MSignalGenerator& g, double amplitude = 0.7)
{
    // Three sine cycles per period at the given amplitude, 0.7 unless a caller asks otherwise.
    for (int i = 0; i < N; ++i)
        g.GetCustomSample()[i] = float(amplitude * std::sin(3 * TwoPi * i / N));
    g.GetHasCustomSample() = true;
}

// Includes the two wrap samples, so comparisons cover them too.
std::vector<float> Output(const MSignalGenerator& g) { return {g.GetOutput(), g.GetOutput() + N + 2}; }

// How many samples differ; a NaN differs from everything.
int DifferingSamples(const std::vector<float>& a, const std::vector<float>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += !(a[i] == b[i]);
    return count;
}

} // namespace

// The defaults are Normal mode at shape position 5 with a four-point custom envelope. Equal
// factors give RatioBA 1 and a scaled ratio of N = 8192, and the output matches a unit sine to
// 1e-6.
TEST(MSignalGenerator, NewGeneratorIsASine)
{
    MSignalGenerator g;
    EXPECT_EQ(g.GetMode(), MSignalGenerator::Normal);
    EXPECT_EQ(g.GetShapePosition(), 5.0);
    EXPECT_EQ(g.GetCustomShape().GetCount(), 4);
    EXPECT_EQ(g.GetRatioBA(), 1.0);
    EXPECT_EQ(g.GetScaledRatioAB(), 8192.0);
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(g.GetOutput()[i], std::sin(TwoPi * i / N), 1e-6) << i;
    // The two samples past the period repeat samples 0 and 1.
    EXPECT_EQ(g.GetOutput()[N], g.GetOutput()[0]);
    EXPECT_EQ(g.GetOutput()[N + 1], g.GetOutput()[1]);
}

// Reset keeps the shape position, the step count and the Normalize flag. It returns envelope depth
// and the operations to zero, sets the harmonic count to 32 and draws a new seed.
TEST(MSignalGenerator, ResetKeepsShapeStepsAndFactors)
{
    MSignalGenerator g;
    g.GetShapePosition() = 7.5;
    g.GetStepItemCount() = 5;
    g.GetNormalize() = false;
    g.GetEnvelopeDepth() = 0.5;
    g.GetOperations().Skew = 0.3;
    g.GetHarmonics().Count = 9;
    const uint64_t seed = g.GetHarmonics().Seed;
    g.Reset();
    EXPECT_EQ(g.GetShapePosition(), 7.5);
    EXPECT_EQ(g.GetStepItemCount(), 5);
    EXPECT_FALSE(g.GetNormalize());
    EXPECT_EQ(g.GetEnvelopeDepth(), 0.0);
    EXPECT_EQ(g.GetOperations().Skew, 0.0);
    EXPECT_EQ(g.GetHarmonics().Count, 32);
    EXPECT_NE(g.GetHarmonics().Seed, seed);
}

// Settings applied to a fresh generator, then what its Output must show.
struct RegenerateCase {
    const char* name;
    std::function<void(MSignalGenerator&)> set;
    std::function<void(MSignalGenerator&, const float*)> check;
};

TEST(MSignalGenerator, RegenerateCases)
{
    const MSignalShapes& shapes = MSignalShapes::Get();
    // Builds a check that demands bit-exact equality with a reference table over the whole period.
    const auto equalsTable = [](const float* table) {
        return [table](MSignalGenerator&, const float* out) {
            for (int i = 0; i < N; ++i)
                ASSERT_EQ(out[i], table[i]) << i;
        };
    };
    // Turns normalisation off and sets the position while keeping the factors, so the output
    // should be the shape table itself.
    const auto raw = [](double position) {
        return [position](MSignalGenerator& g) {
            g.GetNormalize() = false;
            g.SetShape(position, g.GetFactorA(), g.GetFactorB());
        };
    };
    // Positions are clamped to 0..15. For example, 20 becomes position 15 with fraction 1 and
    // gives table 15, and -3 gives table 0. Shape 11 is a rectangle with ramped edges, and
    // HardRectangle turns it into the HardSquare table.
    const RegenerateCase cases[] = {
        {"last shape", raw(15), equalsTable(shapes.Main[15])},
        {"above the range", raw(20),
         [&](MSignalGenerator& g, const float* out) {
             EXPECT_EQ(g.GetShapePosition(), 15.0);
             EXPECT_EQ(g.GetShapeFraction(), 1.0);
             equalsTable(shapes.Main[15])(g, out);
         }},
        {"below the range", raw(-3), equalsTable(shapes.Main[0])},
        {"rectangle", raw(11),
         [](MSignalGenerator&, const float* out) {
             // Each edge ramps over 16 samples in steps of 1/15. For example, out[15] = 1 and
             // out[4080] = 1, and the second half is mirrored negative.
             for (int k = 0; k < 16; ++k) {
                 EXPECT_EQ(out[k], float(k / 15.0));
                 EXPECT_EQ(out[4095 - k], float(k / 15.0));
                 EXPECT_EQ(out[4096 + k], float(-k / 15.0));
                 EXPECT_EQ(out[8191 - k], float(-k / 15.0));
             }
             EXPECT_EQ(out[2000], 1.0f);
             EXPECT_EQ(out[6000], -1.0f);
         }},
        {"hard square",
         [&](MSignalGenerator& g) {
             g.GetHardRectangle() = true;
             raw(11)(g);
         },
         equalsTable(shapes.HardSquare)},
        {"custom shape",
         [](MSignalGenerator& g) {
             g.GetNormalize() = false;
             // At envelope depth 1 without normalisation, the output is exactly the custom
             // envelope rendered by MEnvelopeComputer at a step of 1/N.
             g.GetEnvelopeDepth() = 1;
             g.Regenerate();
         },
         [](MSignalGenerator& g, const float* out) {
             std::vector<float> table(N);
             MEnvelopeComputer(g.GetCustomShape()).RenderTable(table.data(), 0, 1.0 / N);
             for (int i = 0; i < N; ++i)
                 ASSERT_EQ(out[i], table[size_t(i)]) << i;
         }},
        {"steps",
         [](MSignalGenerator& g) {
             g.GetStepDepth() = 1;
             g.Regenerate();
         },
         [](MSignalGenerator&, const float* out) {
             // Step depth 1 gives blocks of 1024 samples that alternate in sign. For example, i =
             // 1500 lies in block 1 and reads -1.
             for (int i = 0; i < N; ++i)
                 ASSERT_EQ(out[i], (i / 1024) % 2 ? -1.0f : 1.0f) << i;
         }},
        {"custom sample over every other depth",
         [](MSignalGenerator& g) {
             SetCustomSample(g);
             g.GetNormalize() = false;
             g.GetCustomSampleDepth() = 1;
             // Custom sample depth 1 must win over envelope and step depths of 0.5, leaving the
             // sample exactly.
             g.GetEnvelopeDepth() = g.GetStepDepth() = 0.5;
             g.Regenerate();
         },
         [](MSignalGenerator& g, const float* out) {
             for (int i = 0; i < N; ++i)
                 ASSERT_EQ(out[i], g.GetCustomSample()[i]) << i;
         }},
        {"custom sample depth without a sample",
         [](MSignalGenerator& g) {
             // Without a custom sample the depth has no effect, and the sine's quarter-period peak
             // stays at 1.
             g.GetCustomSampleDepth() = 1;
             g.Regenerate();
         },
         [](MSignalGenerator&, const float* out) { EXPECT_NEAR(out[2048], 1.0, 1e-6); }},
        {"quiet signal raised tenfold",
         [](MSignalGenerator& g) {
             SetCustomSample(g, 0.02);
             g.GetCustomSampleDepth() = 1;
             g.Regenerate();
         },
         [](MSignalGenerator& g, const float* out) {
             // Normalising a sample that peaks at 0.02 multiplies it by exactly 1 / 0.1 = 10, so
             // the peak becomes 0.2 rather than 1.
             for (int i = 0; i < N; i += 97)
                 ASSERT_EQ(out[i], g.GetCustomSample()[i] * float(1 / 0.1)) << i;
         }},
        {"one harmonic",
         [](MSignalGenerator& g) {
             // A single harmonic, once normalised, is a unit sine to within 1e-5.
             g.GetMode() = MSignalGenerator::Harmonics;
             g.GetHarmonics().Count = 1;
             g.Regenerate();
         },
         [](MSignalGenerator&, const float* out) {
             for (int i = 0; i < N; ++i)
                 ASSERT_NEAR(out[i], std::sin(TwoPi * i / N), 1e-5) << i;
         }},
        {"factors", [](MSignalGenerator& g) { g.SetShape(5, 2, 3); },
         [](MSignalGenerator& g, const float*) {
             // SetShape(5, 2, 3) gives B/A = 3/2 = 1.5 and a scaled A/B of 8192 * 2 / 3, about
             // 5461.3.
             EXPECT_EQ(g.GetRatioBA(), 1.5);
             EXPECT_EQ(g.GetScaledRatioAB(), 8192 * 2 / 3.0);
         }},
    };
    for (const RegenerateCase& c : cases) {
        SCOPED_TRACE(c.name);
        MSignalGenerator g;
        c.set(g);
        const float* out = g.GetOutput();
        c.check(g, out);
        // Every case, whatever it sets, must keep the two wrap samples.
        EXPECT_EQ(out[N], out[0]);
        EXPECT_EQ(out[N + 1], out[1]);
    }
}

TEST(MSignalGenerator, PhaseAndHalveMoveSamples)
{
    // Without normalisation: stretching changes the peak.
    MSignalGenerator g;
    g.GetNormalize() = false;
    g.SetShape(6.3, 1, 1);
    const std::vector<float> before = Output(g);

    // A phase of 0.25 rotates the table forward by a quarter period, 2048 samples, so the old
    // sample i lands at i + 2048 modulo N.
    g.GetOperations().Phase = 0.25;
    g.Regenerate();
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(g.GetOutput()[(i + 2048) % N], before[size_t(i)]) << i;

    // A negative phase wraps the other way: -0.25 moves sample 0 to 6144.
    g.GetOperations().Phase = -0.25;
    g.Regenerate();
    EXPECT_EQ(g.GetOutput()[6144], before[0]);

    g.GetOperations().Phase = 0;
    // Halve 0.5 stretches the first half over samples 0..6142 and squeezes the second half into
    // 6143..8191. The ends stay put: out[0] = before[0] and out[8191] = before[8191].
    g.GetOperations().Halve = 0.5;
    g.Regenerate();
    EXPECT_EQ(g.GetOutput()[6143], before[4096]);
    EXPECT_EQ(g.GetOutput()[0], before[0]);
    EXPECT_EQ(g.GetOutput()[6142], before[4095]);
    EXPECT_EQ(g.GetOutput()[8191], before[8191]);
}

// Settings given to both the generator and the oracle, by the oracle's names.
TEST(MSignalGenerator, NormalModeMatchesTheOracle)
{
    // Each case is a list of key=value settings, given unchanged to the oracle and to the
    // generator. pos is the shape position, e, s and cs are the envelope, step and custom-sample
    // depths, hN and hpN are harmonic N's level and phase, and types lists eight step types.
    const std::vector<std::vector<std::string>> cases = {
        {"pos=5.25"},
        {"pos=3.5", "e=0.5"},
        {"pos=3.5", "s=0.5"},
        {"pos=3.5", "cs=0.5"},
        {"pos=3.5", "e=1", "s=0.5"},
        {"pos=3.5", "e=0.4", "s=0.3", "cs=0.2"},
        {"pos=3.5", "e=1", "s=0.5", "cs=0.5"},
        {"pos=3.5", "e=0.5", "s=1", "cs=0.5"},
        {"s=1", "types=1,4,13,15,0,21,36,18"},
        {"s=0.6", "types=2,3,19,20,29,33,9,0"},
        {"pos=8", "skew=0.4"},
        {"pos=8", "skew=-0.7"},
        {"pos=8", "fullskew=0.5"},
        {"pos=8", "fullskew=-0.3"},
        {"pos=1.2", "h2=0.5", "h5=-0.25", "h8=0.1"},
        {"pos=1.2", "h2=0.3", "hp2=0.25", "h7=0.2", "hp7=-0.4", "h3=0.1", "hp3=1.5"},
        {"pos=7", "transform=1"},
        {"pos=9.9", "phase=-0.3", "skew=0.2", "fullskew=0.1", "h4=0.2", "transform=1", "normalize=0"},
    };
    for (const auto& arguments : cases) {
        std::string trace;
        for (const std::string& a : arguments)
            trace += a + " ";
        SCOPED_TRACE(trace);

        MSignalGenerator g;
        SetCustomSample(g);
        MSignalGenerator::MOperations& op = g.GetOperations();
        for (const std::string& a : arguments) {
            const std::string key = a.substr(0, a.find('=')), text = a.substr(a.find('=') + 1);
            // The types value is a comma list rather than a number, so stod is skipped for it.
            const double v = key == "types" ? 0 : std::stod(text);
            // hN goes to Harmonic[N - 2], so h2 is index 0, and hpN goes to HarmonicPhase[N - 2].
            // The "hp" test comes before the plain 'h' test because both start with h. types
            // parses eight integers, moving start past each comma in turn.
            if (key == "pos")
                g.GetShapePosition() = v;
            else if (key == "e")
                g.GetEnvelopeDepth() = v;
            else if (key == "s")
                g.GetStepDepth() = v;
            else if (key == "cs")
                g.GetCustomSampleDepth() = v;
            else if (key == "phase")
                op.Phase = v;
            else if (key == "skew")
                op.Skew = v;
            else if (key == "fullskew")
                op.FullSkew = v;
            else if (key == "transform")
                op.TransformEnable = true;
            else if (key == "normalize")
                g.GetNormalize() = v != 0;
            else if (key[0] == 'h' && key[1] == 'p')
                op.HarmonicPhase[key[2] - '2'] = v;
            else if (key[0] == 'h')
                op.Harmonic[key[1] - '2'] = v;
            else if (key == "types")
                for (int k = 0, start = 0; k < 8; ++k, start = int(text.find(',', size_t(start))) + 1)
                    g.GetStepTypes()[k] = int8_t(std::stoi(text.substr(size_t(start))));
        }
        g.Regenerate();
        // The oracle receives "normal" followed by the same arguments. It must print N + 2
        // numbers, and the worst sample difference must stay below 2e-6.
        const std::vector<double> expected
            = test::OracleNumbers(test::RunPythonScript("audio/generator/generator_oracle.py", [&] {
                  std::vector<std::string> all {"normal"};
                  all.insert(all.end(), arguments.begin(), arguments.end());
                  return all;
              }()));
        ASSERT_EQ(expected.size(), size_t(N + 2));
        EXPECT_LT(WorstDifference(g.GetOutput(), expected), 2e-6);
    }
}

TEST(MSignalGenerator, HarmonicsModeSumsSines)
{
    MSignalGenerator g;
    g.GetMode() = MSignalGenerator::Harmonics;
    MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    h.Count = 3;
    // Three harmonics with magnitudes and phases, where each phase is given in periods.
    const float magnitudes[3] = {1.0f, 0.5f, 0.8f}, phases[3] = {0.0f, 0.25f, 0.6f};
    std::copy(magnitudes, magnitudes + 3, h.Magnitudes);
    std::copy(phases, phases + 3, h.Phases);
    g.Regenerate();

    std::vector<double> expected(N);
    double peak = 0;
    // The expected sum weights harmonic j + 1 by its magnitude squared and adds the phase as a
    // fraction of the period. The peak is then scaled to 1, which is what normalisation produces.
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < 3; ++j)
            expected[size_t(i)] += double(magnitudes[j]) * magnitudes[j]
                * std::sin(TwoPi * (j + 1) * i / N + TwoPi * phases[j]);
        peak = std::max(peak, std::abs(expected[size_t(i)]));
    }
    for (double& v : expected)
        v /= peak;
    EXPECT_LT(WorstDifference(g.GetOutput(), expected), 1e-5);

    // Without normalisation the transform's own scale remains: 2/8192 per unit magnitude.
    h.Count = 1;
    g.GetNormalize() = false;
    g.Regenerate();
    // One harmonic of magnitude 1 peaks at the quarter period, sample 2048, at 2/8192.
    EXPECT_NEAR(g.GetOutput()[2048], 2.0 / N, 1e-8);
}

TEST(MSignalGenerator, ModeNames)
{
    // Unknown or empty mode names parse to 0, which is Normal. Unknown or empty detection mode
    // names parse to 2.
    EXPECT_EQ(MSignalGenerator::GetGeneratorModeName(1), MString("Harmonics"));
    EXPECT_EQ(MSignalGenerator::ParseGeneratorMode("Harmonics"), 1);
    EXPECT_EQ(MSignalGenerator::ParseGeneratorMode("Loud"), 0);
    EXPECT_EQ(MSignalGenerator::ParseGeneratorMode(""), 0);
    EXPECT_EQ(MGetHarmonicDetectionModeName(1), MString("Accurate by detection"));
    EXPECT_EQ(MParseHarmonicDetectionMode("Quick"), 0);
    EXPECT_EQ(MParseHarmonicDetectionMode("Accurate by detection"), 1);
    EXPECT_EQ(MParseHarmonicDetectionMode("Slow"), 2);
    EXPECT_EQ(MParseHarmonicDetectionMode(""), 2);
}

TEST(MSignalGenerator, CopiesShareNothing)
{
    // Nonzero envelope depth and smoothness make the custom envelope affect the output, so a
    // change in the copy's envelope shows in its samples.
    MSignalGenerator source;
    source.GetEnvelopeDepth() = 0.7;
    source.GetSmoothness() = 0.5;
    source.SetShape(2.5, 1, 1);
    MSignalGenerator copy(source);
    EXPECT_EQ(Output(copy), Output(source));

    copy.GetCustomShape().GetPoint(1).SetY(-0.5);
    copy.Regenerate();
    // Editing point 1 of the copy leaves the source's point at 1.0, so the envelopes are not
    // shared.
    EXPECT_EQ(source.GetCustomShape().GetPoint(1).GetY(), 1.0);
    EXPECT_NE(Output(copy), Output(source));

    MSignalGenerator assigned;
    assigned = source;
    EXPECT_EQ(Output(assigned), Output(source));
    // An assigned generator keeps a synchronizer of its own.
    EXPECT_NE(assigned.GetSynchronizer(), source.GetSynchronizer());
}

TEST(MSignalGenerator, CopyHasItsOwnLock)
{
    MSignalGenerator source;
    MSignalGenerator copy(source);
    std::promise<void> locked, release;
    // This thread holds the source's lock until release is set. Regenerate on the copy finishes
    // within 30 seconds only if it does not wait on that lock.
    std::thread holder([&] {
        MLocker locker(source.GetSynchronizer());
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    auto regenerated = std::async(std::launch::async, [&] { copy.Regenerate(); });
    const bool finished = regenerated.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Release is set after the wait, so the holder thread always ends and join returns even when
    // the check fails.
    release.set_value();
    holder.join();
    EXPECT_TRUE(finished);
}

TEST(MSignalGenerator, OutOfRangeSettingsStayInTheTables)
{
    // Each case pushes one setting far out of range or to NaN: step count and types, harmonic
    // count, operations, smoothness, shape position, or a transform point.
    const std::function<void(MSignalGenerator&)> cases[] = {
        [](MSignalGenerator& g) { g.GetStepItemCount() = 40; },
        [](MSignalGenerator& g) { g.GetStepItemCount() = -3; },
        [](MSignalGenerator& g) { g.GetStepTypes()[3] = 99; },
        [](MSignalGenerator& g) { g.GetStepTypes()[0] = -7; },
        [](MSignalGenerator& g) {
            g.GetMode() = MSignalGenerator::Harmonics;
            g.GetHarmonics().Count = 1000;
        },
        [](MSignalGenerator& g) {
            g.GetMode() = MSignalGenerator::Harmonics;
            g.GetHarmonics().Count = -5;
        },
        [](MSignalGenerator& g) { g.GetOperations().Phase = 1e9; },
        [](MSignalGenerator& g) { g.GetOperations().Skew = 50; },
        [](MSignalGenerator& g) { g.GetOperations().FullSkew = -1e300; },
        [](MSignalGenerator& g) { g.GetOperations().Halve = -40; },
        [](MSignalGenerator& g) { g.GetOperations().HarmonicPhase[2] = NAN; },
        [](MSignalGenerator& g) { g.GetSmoothness() = 50; },
        [](MSignalGenerator& g) { g.GetShapePosition() = NAN; },
        [](MSignalGenerator& g) {
            g.GetOperations().TransformEnable = true;
            g.GetOperations().Transform.GetPoint(1).SetY(NAN);
        },
        [](MSignalGenerator& g) {
            g.GetOperations().TransformEnable = true;
            g.GetOperations().Transform.GetPoint(1).SetY(1e30);
        },
        [](MSignalGenerator& g) {
            g.GetOperations().AmplitudeTransformEnable = true;
            g.GetOperations().AmplitudeTransform.GetPoint(1).SetY(NAN);
        },
    };
    int index = 0;
    for (const auto& set : cases) {
        SCOPED_TRACE(index++);
        MSignalGenerator g;
        // Step depth 0.5 and Harmonic[2] = 0.3 make the step and harmonic stages run in every
        // case.
        g.GetStepDepth() = 0.5;
        g.GetOperations().Harmonic[2] = 0.3;
        set(g);
        g.Regenerate();
        // Every one of the N + 2 samples, wrap included, must be finite.
        for (int i = 0; i < N + 2; ++i)
            ASSERT_TRUE(std::isfinite(g.GetOutput()[i])) << i;
    }
}

// What ran before leaves work tables behind; an empty step sequence blended
// in at any depth must not read them.
TEST(MSignalGenerator, AnEmptyStepSequenceIsSilenceWhateverRanBefore)
{
    const struct {
        const char* before;
        std::function<void(MSignalGenerator&)> set;
    } cases[] = {
        {"a transform",
         [](MSignalGenerator& g) {
             g.GetOperations().TransformEnable = true;
             g.GetOperations().Transform.GetPoint(1).SetY(0.9);
         }},
        {"a transform with a NaN point",
         [](MSignalGenerator& g) {
             g.GetOperations().TransformEnable = true;
             g.GetOperations().Transform.GetPoint(1).SetY(NAN);
         }},
        {"harmonics mode", [](MSignalGenerator& g) { g.GetMode() = MSignalGenerator::Harmonics; }},
    };
    for (const auto& c : cases) {
        // Counts 0 and -3 both mean an empty sequence, and each is tried at depths 0.5 and 1.
        for (const int count : {0, -3}) {
            for (const double depth : {0.5, 1.0}) {
                SCOPED_TRACE(testing::Message() << c.before << ", count " << count << ", depth " << depth);
                const auto emptySteps = [&](MSignalGenerator& g) {
                    g.GetMode() = MSignalGenerator::Normal;
                    g.GetOperations().TransformEnable = false;
                    g.GetStepItemCount() = count;
                    g.GetStepDepth() = depth;
                    g.Regenerate();
                };
                // The fresh generator is the reference. used first runs the earlier setting, then
                // the same empty-step settings, and must match the reference exactly, with a NaN
                // counting as a difference.
                MSignalGenerator fresh;
                emptySteps(fresh);
                MSignalGenerator used;
                c.set(used);
                used.Regenerate();
                emptySteps(used);
                EXPECT_EQ(DifferingSamples(Output(used), Output(fresh)), 0);
            }
        }
    }
    // At full depth an empty sequence leaves silence.
    MSignalGenerator g;
    // With step depth 1 nothing else is blended in, so all N + 2 samples must be zero.
    g.GetStepItemCount() = 0;
    g.GetStepDepth() = 1;
    g.Regenerate();
    EXPECT_EQ(DifferingSamples(Output(g), std::vector<float>(N + 2, 0.0f)), 0);
}
