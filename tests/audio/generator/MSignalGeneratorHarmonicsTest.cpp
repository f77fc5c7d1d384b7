/*
 * Tests the harmonics part of MSignalGenerator against a Python oracle and against values
 * recomputed in the test. It covers converting a period into magnitudes and phases, and generating
 * them from a seed and settings, including post-processing. It also covers analysing a loaded
 * sample for pitch, period length and message text, resampling a custom sample, and randomising
 * the settings. Settings writes one case list both into MHarmonics fields and into oracle
 * arguments. The LoadedSample fixture has the oracle write a float32 file, then copies its bytes
 * into the generator's LoadedSample buffer before generation.
 */
#include "audio/generator/MSignalGenerator.h"

#include "foundation/system/MRandom.h"
#include "foundation/text/MNumberText.h"
#include "tests/audio/envelope/OracleNumbers.h"
#include "tests/audio/generator/GeneratorTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"
#include "ui/value/MAudioValueTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using test::N;
using test::TwoPi;
using test::WorstDifference;

namespace {

constexpr int H = MSignalGenerator::MaxHarmonics;
using Lines = std::vector<std::vector<double>>;

// Runs harmonics_oracle.py with the arguments and parses every printed line into its own vector of
// numbers, kept in print order.
Lines Oracle(const std::vector<std::string>& arguments)
{
    std::istringstream text(test::RunPythonScript("audio/generator/harmonics_oracle.py", arguments));
    Lines lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(test::OracleNumbers(line));
    return lines;
}

// The generator part's settings, applied to the generator and handed to the oracle.
struct Settings {
    uint64_t seed = 12345;
    std::map<std::string, double> values;

    // Only keys present in values are written, so unset fields keep the generator's defaults. at()
    // throws on an unknown name, so a misspelled key fails the test instead of being ignored. The
    // five post-processing names map to PostProcess[0] to [4] in order.
    void Apply(MSignalGenerator::MHarmonics& h) const
    {
        h.Seed = seed;
        double* const post = h.PostProcess;
        std::map<std::string, double*> fields {{"harmonicity", &h.Harmonicity},
                                               {"slope", &h.Slope},
                                               {"fullness", &h.Fullness},
                                               {"fundmin", &h.FundamentalMinimum},
                                               {"sharpen", &post[0]},
                                               {"noise", &post[1]},
                                               {"clean", &post[2]},
                                               {"compress", &post[3]},
                                               {"harmonize", &post[4]}};
        for (const auto& [key, v] : values)
            *fields.at(key) = v;
    }

    // Seed comes first, then one key=value per entry in the map's alphabetical key order.
    // Precision 17 prints a double so it reads back to the same value on the oracle's side.
    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> all {"seed=" + std::to_string(seed)};
        for (const auto& [key, v] : values) {
            std::ostringstream text;
            text.precision(17);
            text << key << "=" << v;
            all.push_back(text.str());
        }
        return all;
    }
};

std::string Describe(const Settings& s)
{
    std::string text;
    for (const std::string& a : s.Arguments())
        text += a + " ";
    return text;
}

// A float32 sample file written by the oracle, loaded into the generator's LoadedSample.
class LoadedSample : public ::testing::Test {
protected:
    // Writes the sample with the oracle and returns what it printed.
    Lines Write(std::vector<std::string> arguments)
    {
        // The file path goes right after the oracle's command word, so {"saw", "2", ...} becomes
        // {"saw", path, "2", ...}.
        arguments.insert(arguments.begin() + 1, path_.string());
        return Oracle(arguments);
    }

    void Load(MSignalGenerator& g, double rate = 44100)
    {
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        MSampleBuffer& sample = g.GetHarmonics().LoadedSample;
        // The raw file bytes are copied as float32 frames of one channel, four bytes each, so an
        // 88200-byte file becomes 22050 frames.
        sample.SetFormat(1, int32_t(bytes.size() / 4), rate);
        std::memcpy(sample.GetChannel(0), bytes.data(), bytes.size());
    }

    test::TempDir dir_;
    std::filesystem::path path_ = dir_.Path() / "sample.f32";
};

// The numbers the analysis message names: pitch, period length and analysed time.
struct Analysis {
    double pitch = 0;
    int length = 0;
    std::string note, analyzed;
};

Analysis ParseMessage(const MSignalGenerator& g)
{
    // The const_cast lets a const generator reach GetHarmonics to read the message.
    const std::string message = const_cast<MSignalGenerator&>(g).GetHarmonics().AnalysisMessage.ToUTF8();
    const std::regex form(
        "Sample analyzed successfully.\nDetected pitch ([0-9.]+) Hz \\((.*)\\), length of a "
        "period ([0-9]+) samples \\((.*)\\), analyzed (.*)");
    std::smatch m;
    if (!std::regex_match(message, m, form)) {
        ADD_FAILURE() << "not a success message: " << message;
        return {};
    }
    // Group 1 is the pitch, 2 the note text, 3 the period length and 5 the analysed time; group 4
    // is not used. On a mismatch, a zeroed Analysis comes back after the failure is recorded, so
    // the caller's checks simply fail.
    return {std::stod(m[1]), std::stoi(m[3]), m[2], m[5]};
}

} // namespace

TEST(MSignalGeneratorHarmonics, ConvertingOneSine)
{
    MSignalGenerator g;
    std::vector<float> period(N);
    for (int i = 0; i < N; ++i)
        period[size_t(i)] = float(std::sin(TwoPi * i / N));
    // Mode is forced to Normal first, so the switch to Harmonics after converting can be observed.
    g.GetMode() = MSignalGenerator::Normal;
    g.ConvertToHarmonics(period.data());
    const MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    EXPECT_EQ(g.GetMode(), MSignalGenerator::Harmonics);
    // One cycle of sine per table puts all energy in the first harmonic with magnitude 1. Phase 0
    // matches a sine starting at zero and rising.
    EXPECT_NEAR(h.Magnitudes[0], 1.0, 1e-6);
    EXPECT_NEAR(h.Phases[0], 0.0, 1e-6);
    for (int j = 1; j < H; ++j)
        ASSERT_LT(h.Magnitudes[j], 1e-3) << "harmonic " << j + 1;
    // The regenerated table is the sine again.
    for (int i = 0; i < N; i += 97)
        ASSERT_NEAR(g.GetOutput()[i], period[size_t(i)], 1e-4) << i;
}

TEST(MSignalGeneratorHarmonics, ConvertingAgainstTheSpectrum)
{
    // Arguments are magnitude:phase pairs for harmonics 1 to 5. The oracle prints three lines: the
    // table, the expected magnitudes and the expected phases.
    const Lines expected = Oracle({"convert", "1:0.1", "0:0", "0.5:0.3", "0:0", "0.25:0.85"});
    ASSERT_EQ(expected.size(), 3u);
    const std::vector<float> table(expected[0].begin(), expected[0].end());
    MSignalGenerator g;
    g.ConvertToHarmonics(table.data());
    const MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    EXPECT_LT(WorstDifference(h.Magnitudes, expected[1]), 1e-4);
    for (int j = 0; j < H; ++j)
        if (expected[1][size_t(j)] > 0.01) {
            EXPECT_NEAR(h.Phases[j], expected[2][size_t(j)], 1e-4) << "harmonic " << j + 1;
        }

    // A band-limited table comes back from the synthesis.
    std::vector<double> normalized(table.begin(), table.end());
    // The table is scaled to peak 1 because the regenerated output is compared at that scale.
    double peak = 0;
    for (double v : normalized)
        peak = std::max(peak, std::abs(v));
    for (double& v : normalized)
        v /= peak;
    EXPECT_LT(WorstDifference(g.GetOutput(), normalized), 1e-3);

    // ConvertOutputToHarmonics reads Output itself and keeps it.
    g.ConvertOutputToHarmonics();
    EXPECT_LT(WorstDifference(g.GetOutput(), normalized), 1e-3);
}

TEST(MSignalGeneratorHarmonics, GeneratorPartAgainstTheOracle)
{
    const std::vector<Settings> cases = {
        {12345, {}},
        {0xFEDCBA9876543210u, {{"harmonicity", 0.9}, {"slope", 0.4}, {"fullness", 0.2}, {"fundmin", 0.3}}},
        {7, {{"fullness", 1.0}}},
        {7, {{"fullness", 0.0}}},
        {8, {{"slope", 0.0}}},
        {9, {{"harmonicity", 0.0}}},
        {9, {{"harmonicity", 1.0}}},
        {10, {{"harmonicity", -0.3}}},
        {10, {{"harmonicity", -0.8}, {"slope", -1.0}}},
        {11, {{"sharpen", 1.0}}},
        {11, {{"sharpen", -1.0}}},
        {11, {{"sharpen", 0.35}}},
        {12, {{"noise", 0.4}}},
        {13, {{"clean", 0.3}}},
        {14, {{"compress", 0.7}}},
        {14, {{"compress", 1.0}}},
        {15, {{"harmonize", 0.6}}},
        {16, {{"sharpen", 0.5}, {"noise", 0.2}, {"clean", 0.1}, {"compress", 0.3}, {"harmonize", 0.5}}},
    };
    // All cases go to one oracle run, separated by "--". The trailing separator is popped, and the
    // oracle answers with two lines per case: magnitudes, then phases.
    std::vector<std::string> arguments {"series"};
    for (const Settings& c : cases) {
        const std::vector<std::string> more = c.Arguments();
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back("--");
    }
    arguments.pop_back();
    const Lines expected = Oracle(arguments);
    ASSERT_EQ(expected.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Settings& c = cases[i];
        MSignalGenerator g;
        c.Apply(g.GetHarmonics());
        g.GenerateHarmonics();
        const MSignalGenerator::MHarmonics& h = g.GetHarmonics();
        EXPECT_LT(WorstDifference(h.Magnitudes, expected[2 * i]), 1e-6) << Describe(c);
        EXPECT_LT(WorstDifference(h.Phases, expected[2 * i + 1]), 1e-6) << Describe(c);
        // Without a loaded sample, generation still runs from the seed and leaves this message.
        EXPECT_EQ(h.AnalysisMessage.ToUTF8(), "Sample not loaded or too short.");
        EXPECT_EQ(g.GetMode(), MSignalGenerator::Normal) << "only a successful analysis switches the mode";
    }
}

// With a fundamental fixed at 1, no slope, uniform fullness draws u and the
// weight equal to the consonance c, harmonic k gets u * c(k).
TEST(MSignalGeneratorHarmonics, ConsonanceOfTheOctaveAndTheFifth)
{
    MSignalGenerator g;
    MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    h.Seed = 4242;
    h.FundamentalMinimum = 1;
    h.Slope = 0;
    h.Fullness = 1;
    h.Harmonicity = 0.5;
    g.GenerateHarmonics();
    // Replays the generator's draws in order: one for the fundamental, then for each harmonic a
    // phase draw followed by a magnitude draw u.
    MRandom64 random(4242);
    random.NextUnit(); // the fundamental's draw
    std::vector<double> u;
    for (int j = 1; j <= 2; ++j) {
        random.NextUnit(); // the phase
        u.push_back(random.NextUnit());
    }
    EXPECT_EQ(h.Magnitudes[0], 1.0f);
    EXPECT_FLOAT_EQ(h.Magnitudes[1], float(u[0] * 1.0)) << "the octave is fully consonant";
    // 12·log2(3) is about 19.0196, so the detuning is 0.0196. Then (2·0.0196)² ≈ 0.0015, and the
    // weight is about 0.8 − 0.0015 = 0.7985.
    const double fifth = 12 * std::log2(3.0); // 19.02 semitones: class 7 less the squared detuning
    EXPECT_FLOAT_EQ(h.Magnitudes[2], float(u[1] * (0.8 - std::pow(2 * (fifth - 19), 2))));
}

TEST(MSignalGeneratorHarmonics, GeneratorPartFollowsItsSeed)
{
    MSignalGenerator a, b;
    a.GetHarmonics().Seed = b.GetHarmonics().Seed = 99;
    a.GenerateHarmonics();
    b.GenerateHarmonics();
    // memcmp demands bit-identical arrays: the same seed must reproduce exactly, not just closely.
    EXPECT_EQ(0, std::memcmp(a.GetHarmonics().Magnitudes, b.GetHarmonics().Magnitudes, sizeof(float) * H));
    EXPECT_EQ(0, std::memcmp(a.GetHarmonics().Phases, b.GetHarmonics().Phases, sizeof(float) * H));
    float peak = 0;
    for (float m : a.GetHarmonics().Magnitudes)
        peak = std::max(peak, m);
    EXPECT_EQ(peak, 1.0f) << "normalised to a maximum of 1";
    b.GetHarmonics().Seed = 100;
    b.GenerateHarmonics();
    EXPECT_NE(0, std::memcmp(a.GetHarmonics().Phases, b.GetHarmonics().Phases, sizeof(float) * H));
    // Generating leaves Count at 32.
    EXPECT_EQ(a.GetHarmonics().Count, 32) << "Count stays";
}

TEST_F(LoadedSample, SawtoothIsAnalysed)
{
    // The oracle writes 2 seconds of a 220 Hz sawtooth at 44100 Hz and prints one ideal period.
    const Lines period = Write({"saw", "2", "220", "44100"});
    ASSERT_EQ(period.size(), 1u);
    MSignalGenerator g;
    Load(g);
    g.GetHarmonics().SampleRatio = 1; // the sample's harmonics alone
    g.GenerateHarmonics();
    const Analysis a = ParseMessage(g);
    EXPECT_NEAR(a.pitch, 220.0, 0.1);
    EXPECT_EQ(a.note, MFormatNoteText(a.pitch).ToUTF8());
    EXPECT_EQ(a.note.substr(0, 3), "A4 ");
    // 44100 / 220 = 200.45 samples per period, so the detected length may round to either
    // neighbour.
    EXPECT_TRUE(a.length == 200 || a.length == 201) << a.length;
    EXPECT_EQ(a.analyzed, MFormatMilliseconds(a.length / 44100.0).ToUTF8()) << "one period";
    EXPECT_EQ(g.GetMode(), MSignalGenerator::Harmonics);

    // One period of the sawtooth from its rising crossing, scaled to peak 1.
    const MSampleBuffer& p = g.GetHarmonics().PeriodSample;
    ASSERT_EQ(p.GetChannelCount(), 1);
    // Whatever the detected length, the period is stretched to the N samples of the table.
    ASSERT_EQ(p.GetLength(), N);
    EXPECT_EQ(p.GetSampleRate(), 44100.0);
    double idealPeak = 0, meanDifference = 0;
    for (double v : period[0])
        idealPeak = std::max(idealPeak, std::abs(v));
    for (int i = 0; i < N; ++i)
        meanDifference += std::abs(p.GetChannel(0)[i] - period[0][size_t(i)] / idealPeak);
    // The crossing lies within a sample of the ideal one: compare the shapes on average.
    EXPECT_LT(meanDifference / N, 0.02);

    // The sawtooth's 1/k amplitudes become 1/sqrt(k) after the square root and the mapping.
    for (int k = 1; k <= 16; ++k)
        EXPECT_NEAR(g.GetHarmonics().Magnitudes[k - 1], 1 / std::sqrt(double(k)), 0.05) << "harmonic " << k;
}

TEST_F(LoadedSample, AveragingAndDetectionModes)
{
    Write({"saw", "2", "220", "44100"});
    MSignalGenerator g;
    Load(g);
    MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    h.SampleRatio = 1;

    // Averaging 2.5 must report three periods' time, 3·length/44100, so the partial period counts
    // as a whole one in the message.
    h.SampleAveraging = 2.5; // two whole periods and half of a third
    g.GenerateHarmonics();
    Analysis a = ParseMessage(g);
    EXPECT_EQ(a.analyzed, MFormatMilliseconds(3.0 * a.length / 44100.0).ToUTF8());

    // An averaging of 0.1 reports length 0 and leaves every table sample at exactly zero.
    h.SampleAveraging = 0.1; // none: a silent period
    g.GenerateHarmonics();
    a = ParseMessage(g);
    EXPECT_EQ(a.length, 0);
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(h.PeriodSample.GetChannel(0)[i], 0.0f) << i;

    // Quick: the period's first and last samples become samples 0 and 8191.
    h.SampleAveraging = 1;
    h.DetectionMode = MSignalGenerator::Quick;
    g.GenerateHarmonics();
    a = ParseMessage(g);
    const float* data = h.LoadedSample.GetChannel(0);
    const int n = h.LoadedSample.GetLength();
    // The test repeats the search it expects of the analysis: starting 20 % into the sample, it
    // finds the first step from negative to non-negative.
    int s = int(n * 0.2) + 1;
    while (!(data[s - 1] < 0 && data[s] >= 0))
        ++s;
    const float* period = h.PeriodSample.GetChannel(0);
    // Both samples are scaled by the same unknown factor. Cross-multiplying checks
    // period[0]/period[N−1] = data[s]/data[s+length−1] without knowing that factor.
    EXPECT_FLOAT_EQ(period[0] * data[s + a.length - 1], period[N - 1] * data[s]);
    EXPECT_LT(period[N - 1], period[0]) << "the last sample lies just below the crossing level";

    // By detection: the step follows the found length instead of the pitch.
    h.DetectionMode = MSignalGenerator::AccurateByDetection;
    g.GenerateHarmonics();
    for (int k = 1; k <= 16; ++k)
        EXPECT_NEAR(h.Magnitudes[k - 1], 1 / std::sqrt(double(k)), 0.05) << "harmonic " << k;
}

TEST_F(LoadedSample, SamplesThatCannotBeAnalysedStayInside)
{
    MSignalGenerator g;
    MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    const uint64_t seed = h.Seed;
    // Magnitudes generated from this seed with no sample, the expected result when an analysis
    // fails.
    const Lines generated = Oracle({"series", "seed=" + std::to_string(seed)});

    struct Case {
        std::vector<std::string> oracle;
        double rate;
        double position;
    };
    // Each case either fails with an "Unable" message or must report success. Only the rate
    // decides which message is required.
    const Case cases[] = {
        {{"saw", "0.2267574", "220", "44100"}, 44100, 0.9}, // 10000 frames: the start is bounded at 0
        {{"dc", "30000"}, 44100, 0.5}, // no crossing at all
        {{"saw", "1", "220", "44100"}, 0, 0.2}, // no usable rate
        {{"saw", "1", "220", "44100"}, std::nan(""), std::nan("")},
        {{"saw", "1", "220", "44100"}, 44100, 7.0}, // a position beyond the end counts as 1
    };
    for (const Case& c : cases) {
        Write(c.oracle);
        Load(g, c.rate);
        h.SamplePosition = c.position;
        // SampleRatio 0.5 would blend sample and generated harmonics, so an exact match with the
        // generated magnitudes proves the sample was left out.
        h.SampleRatio = 0.5;
        g.GenerateHarmonics();
        const std::string message = h.AnalysisMessage.ToUTF8();
        if (message.starts_with("Unable")) {
            EXPECT_LT(WorstDifference(h.Magnitudes, generated[0]), 1e-6)
                << "a failed analysis generates alone";
        } else {
            EXPECT_TRUE(message.starts_with("Sample analyzed successfully.")) << message;
        }
        // A rate of 0 or NaN must fail with the pitch message, since !(NaN > 0) holds as well.
        if (!(c.rate > 0)) {
            EXPECT_EQ(message, "Unable to detect sample pitch.");
        }
    }
    // One frame fewer than a period table counts as too short.
    h.LoadedSample.SetFormat(1, N - 1, 44100);
    g.GenerateHarmonics();
    EXPECT_EQ(h.AnalysisMessage.ToUTF8(), "Sample not loaded or too short.");
}

TEST(MSignalGeneratorHarmonics, CustomSampleTakesNearestLowerSamples)
{
    MSignalGenerator g;
    MSampleBuffer sample;
    // An empty sample throws and leaves no custom sample set.
    EXPECT_EQ(test::ExceptionMessage([&] { g.SetCustomSample(sample); }), "Specified sample is empty");
    EXPECT_FALSE(g.GetHasCustomSample());

    sample.SetFormat(1, 100, 44100);
    for (int i = 0; i < 100; ++i)
        sample.GetChannel(0)[i] = float(i - 40) / 10; // peak -4 at 0, 5.9 at 99
    g.SetCustomSample(sample);
    EXPECT_TRUE(g.GetHasCustomSample());
    const float* custom = g.GetCustomSample();
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(custom[i], sample.GetChannel(0)[int64_t(i) * 100 / N] * (1 / 5.9f)) << i;
    // 8192/100 = 81.92, so outputs 0 to 81 all come from source sample 0.
    EXPECT_EQ(custom[81], custom[0]) << "each source sample repeats about 82 times";
    EXPECT_NE(custom[82], custom[0]);

    // A silent sample is not scaled.
    for (int i = 0; i < 100; ++i)
        sample.GetChannel(0)[i] = 0;
    g.SetCustomSample(sample);
    EXPECT_EQ(g.GetCustomSample()[5], 0.0f);
}

TEST(MSignalGeneratorHarmonics, RandomizingNudgesOrDraws)
{
    MSignalGenerator g;
    MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    double* post = h.PostProcess;
    struct Field {
        double* value;
        double low, high;
    };
    const Field fields[]
        = {{&h.Harmonicity, -1, 1}, {&h.Slope, -1, 1},     {&h.Fullness, 0, 1}, {&h.FundamentalMinimum, 0, 1},
           {&post[0], -1, 1},       {&post[1], 0, 1},      {&post[2], 0, 1},    {&post[3], 0, 1},
           {&post[4], 0, 1},        {&h.SampleRatio, 0, 1}};
    // With amount 0.1, every field moves by at most 0.1 and stays within its range, even from a
    // range end. Seed is never touched.
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        MRandom::GetGlobal().Seed(seed);
        // Start at an end of each range every other time.
        for (const Field& f : fields)
            *f.value = seed % 2 ? f.low : f.high;
        const uint64_t oldSeed = h.Seed;
        std::vector<double> before;
        for (const Field& f : fields)
            before.push_back(*f.value);
        g.RandomizeHarmonicsSettings(0.1);
        for (size_t i = 0; i < std::size(fields); ++i) {
            ASSERT_LE(std::abs(*fields[i].value - before[i]), 0.1 + 1e-12) << i;
            ASSERT_GE(*fields[i].value, fields[i].low) << i;
            ASSERT_LE(*fields[i].value, fields[i].high) << i;
        }
        ASSERT_EQ(h.Seed, oldSeed);
    }

    // Drawn anew, in the order of the fields, from the two global generators.
    MRandom::GetGlobal().Seed(77);
    MRandom64::GetGlobal().Seed(78);
    g.RandomizeHarmonicsSettings(1.0);
    MRandom r(77);
    MRandom64 r64(78);
    EXPECT_DOUBLE_EQ(h.Harmonicity, r.PowerBipolar(0.5));
    EXPECT_DOUBLE_EQ(h.Slope, r.PowerBipolar(2));
    EXPECT_DOUBLE_EQ(h.Fullness, r.Unit());
    EXPECT_DOUBLE_EQ(h.FundamentalMinimum, r.Power(0.5));
    EXPECT_EQ(h.Seed, r64.Next());
    EXPECT_DOUBLE_EQ(post[0], 2 * r.OrZero(0.5) - 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_DOUBLE_EQ(post[i], r.OrZero(0.5)) << i;
    EXPECT_DOUBLE_EQ(h.SampleRatio, r.OrZero(0.5));
    // Full redraws over 50 seeds must each land within every field's range.
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        MRandom::GetGlobal().Seed(seed);
        g.RandomizeHarmonicsSettings(1.0);
        for (const Field& f : fields) {
            ASSERT_GE(*f.value, f.low);
            ASSERT_LE(*f.value, f.high);
        }
    }
}
