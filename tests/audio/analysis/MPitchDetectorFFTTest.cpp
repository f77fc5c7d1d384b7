/*
 * Checks MPitchDetectorFFT through a subclass that exposes its protected analysis state and
 * records, after every spectrum, the published pitch, the last candidate and the hold counter.
 * Test signals come from one run of analysis_oracle.py and are looked up by kind, frequency and
 * rate; each lasts seven frames at the detector's frame of 4096 and hop of 2048. The tests cover
 * the band derived from the rate, refused arguments, tone pitches on both SIMD paths, silence and
 * peaks outside the band, the spectral peak and its level gate, hold, smoothing and note
 * conversion.
 */
#include "audio/analysis/MPitchDetectorFFT.h"

#include "tests/audio/analysis/AnalysisOracle.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/SimdPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens the analysis state and the rules' settings, and logs the result after
// every frame.
class InspectedDetector : public MPitchDetectorFFT {
public:
    using MPitchDetectorFFT::AcceptCandidate;
    using MPitchDetectorFFT::BinWidth;
    using MPitchDetectorFFT::Frequency;
    using MPitchDetectorFFT::HiBin;
    using MPitchDetectorFFT::HoldCounter;
    using MPitchDetectorFFT::HoldFrames;
    using MPitchDetectorFFT::HoldTime;
    using MPitchDetectorFFT::LastCandidate;
    using MPitchDetectorFFT::LevelThreshold;
    using MPitchDetectorFFT::LoBin;
    using MPitchDetectorFFT::MaxFrequency;
    using MPitchDetectorFFT::MaxLogStep;
    using MPitchDetectorFFT::OverlapFactor;
    using MPitchDetectorFFT::PeakIndex;
    using MPitchDetectorFFT::Smoothing;
    using MPitchDetectorFFT::SmoothingActive;

    void OnSpectrum(int32_t n, float* spectrum) override
    {
        // The base analyses the frame first, so the values pushed are the ones this frame left.
        MPitchDetectorFFT::OnSpectrum(n, spectrum);
        pitches.push_back(GetPitch());
        candidates.push_back(LastCandidate);
        counters.push_back(HoldCounter);
    }

    void Feed(const std::vector<float>& samples)
    {
        // The call is qualified so the vector overload reaches the reader's pointer-and-count
        // Feed, which it would otherwise hide.
        MAudioFFTReader::Feed(samples.data(), int32_t(samples.size()));
    }

    std::vector<double> pitches, candidates;
    std::vector<int32_t> counters;
};

std::unique_ptr<InspectedDetector> Detector(double rate)
{
    auto detector = std::make_unique<InspectedDetector>();
    detector->SetSampleRate(rate);
    return detector;
}

// Seven frames' worth of samples at the detector's hop of 2048.
constexpr int32_t SignalLength = 4096 + 6 * 2048;

// numpy's signals, all made by one run of the script on first use.
const std::vector<float>& Signal(const std::string& kind, double frequency, int32_t rate)
{
    // Built on the first call: seven tones for each of 44100 and 48000 plus four single tones, 18
    // in all. Each is sent with the length appended, while the map keys leave the length off.
    static const std::map<std::string, std::vector<float>> signals = [] {
        std::vector<std::string> arguments;
        for (int32_t r : {44100, 48000}) {
            for (int32_t f : {55, 110, 220, 440, 880, 1760})
                arguments.push_back("sine:" + std::to_string(f) + ":" + std::to_string(r));
            arguments.push_back("saw:220:" + std::to_string(r));
        }
        for (const char* tone : {"sine:20:44100", "sine:1995:44100", "sine:1995:22050", "sine:660:44100"})
            arguments.push_back(tone);
        std::vector<std::string> withLength;
        for (const std::string& a : arguments)
            withLength.push_back(a + ":" + std::to_string(SignalLength));
        const auto lines = test::AnalysisOracle(withLength);
        std::map<std::string, std::vector<float>> result;
        for (size_t i = 0; i < arguments.size(); ++i)
            result[arguments[i]] = test::ToFloats(lines[i]);
        return result;
    }();
    char key[64];
    // %g prints whole frequencies without a decimal point, so 440.0 gives "sine:440:44100", the
    // form of the keys; any tone not built makes at() throw.
    std::snprintf(key, sizeof key, "%s:%g:%d", kind.c_str(), frequency, rate);
    return signals.at(key);
}

} // namespace

TEST(MPitchDetectorFFT, DerivesTheBandFromTheRate)
{
    struct Case {
        double rate;
        int32_t loBin, hiBin;
        double binWidth;
    };
    // The bin width is rate / 4096, e.g. 44100 / 4096 = 10.7666 Hz. The expected bins equal 50 and
    // 2000 Hz over it, rounded down: 4.6 and 185.8 give 4 and 185, and at 48000, 4.3 and 170.7
    // give 4 and 170.
    for (const Case& c :
         {Case {44100, 4, 185, 10.7666}, Case {48000, 4, 170, 11.71875}, Case {8000, 25, 1024, 1.953125}}) {
        auto detector = Detector(c.rate);
        EXPECT_EQ(detector->GetHopSize(), 2048);
        EXPECT_EQ(detector->GetFrameSize(), 4096);
        EXPECT_DOUBLE_EQ(detector->OverlapFactor, 2);
        EXPECT_EQ(detector->LoBin, c.loBin) << c.rate;
        EXPECT_EQ(detector->HiBin, c.hiBin) << c.rate;
        EXPECT_NEAR(detector->BinWidth, c.binWidth, 1e-4) << c.rate;
        EXPECT_EQ(detector->PeakIndex, -1);
    }
    // Before the owner sets a rate, the derived values are those of 44.1 kHz.
    auto fresh = std::make_unique<InspectedDetector>();
    EXPECT_EQ(fresh->HiBin, 185);
    EXPECT_NEAR(fresh->BinWidth, 10.7666, 1e-4);
}

TEST(MPitchDetectorFFT, RefusesUnusableRatesAndFrameSizes)
{
    auto detector = Detector(44100);
    for (double rate :
         {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        uint32_t code = 0;
        EXPECT_EQ(test::ExceptionMessage([&] { detector->SetSampleRate(rate); }, &code),
                  "The sample rate must be a positive number.")
            << rate;
        EXPECT_EQ(code, uint32_t(MErrorInvalidArgument));
    }
    EXPECT_EQ(detector->HiBin, 185) << "a refused rate changes nothing";

    uint32_t code = 0;
    // The detector caps the frame at 4096, below the reader's 32768, and keeps its size on
    // refusal.
    EXPECT_EQ(test::ExceptionMessage([&] { detector->SetFrameSize(8192); }, &code),
              "The frame size must be a power of two from 2 to 4096.");
    EXPECT_EQ(code, uint32_t(MErrorInvalidArgument));
    EXPECT_EQ(detector->GetFrameSize(), 4096);

    // A smaller frame re-derives the analysis and resets the result.
    detector->Feed(Signal("sine", 440, 44100));
    ASSERT_GT(detector->GetPitch(), 0);
    // At 2048 there are 44100 / 2048 = 21.5332 Hz per bin, and 2000 / 21.5332 = 92.9 gives the top
    // bin 92.
    detector->SetFrameSize(2048);
    EXPECT_EQ(detector->GetPitch(), 0);
    EXPECT_EQ(detector->HiBin, 92);
    EXPECT_NEAR(detector->BinWidth, 21.5332, 1e-4);
}

using MPitchDetectorFFTPaths = test::SimdPathTest;
// testing::Bool runs each TEST_P of the suite twice, once with false and once with true, named by
// SimdPathName.
INSTANTIATE_TEST_SUITE_P(BothPaths, MPitchDetectorFFTPaths, testing::Bool(), test::SimdPathName);

TEST_P(MPitchDetectorFFTPaths, FindsThePitchOfTonesFromTheSecondFrameOn)
{
    for (int32_t rate : {44100, 48000}) {
        for (double f : {55, 110, 220, 440, 880, 1760}) {
            auto detector = Detector(rate);
            detector->Feed(Signal("sine", f, rate));
            ASSERT_EQ(detector->pitches.size(), size_t(7));
            for (size_t frame = 1; frame < 7; ++frame)
                EXPECT_NEAR(detector->pitches[frame], f, 0.05)
                    << f << " Hz at " << rate << ", frame " << frame;
        }
        auto detector = Detector(rate);
        detector->Feed(Signal("saw", 220, rate));
        for (size_t frame = 1; frame < 7; ++frame)
            EXPECT_NEAR(detector->pitches[frame], 220, 0.05) << "sawtooth at " << rate << ", frame " << frame;
    }
}

TEST(MPitchDetectorFFT, TakesNoPitchFromSilenceOrBelowTheBand)
{
    auto detector = Detector(44100);
    detector->Feed(std::vector<float>(SignalLength, 0.0f));
    EXPECT_EQ(detector->pitches, std::vector<double>(7, 0.0)) << "silence";
    EXPECT_EQ(detector->PeakIndex, -1);

    // A 20 Hz tone's lag gives bin 1, which is read at LoBin unmoved: its
    // estimate lies below the default minimum of 50 Hz.
    detector = Detector(44100);
    detector->Feed(Signal("sine", 20, 44100));
    EXPECT_EQ(detector->PeakIndex, 1);
    EXPECT_EQ(detector->GetPitch(), 0);
    detector = Detector(44100);
    detector->SetMinFrequency(1);
    detector->Feed(Signal("sine", 20, 44100));
    EXPECT_EQ(detector->GetPitch(), detector->Frequency[detector->LoBin]);
    EXPECT_LT(detector->GetPitch(), 50);

    // Samples that are not finite count as silence for the lag.
    detector = Detector(44100);
    std::vector<float> broken = Signal("sine", 440, 44100);
    // The NaN at 100 lies in frame 0 only; the infinity at 5000 lies in frame 1 (2048 .. 6143) and
    // frame 2 (4096 .. 8191). Frames 3 to 6 are clean, which is why the last pitch can be held to
    // 440 Hz.
    broken[100] = std::numeric_limits<float>::quiet_NaN();
    broken[5000] = std::numeric_limits<float>::infinity();
    detector->Feed(broken);
    for (size_t frame = 0; frame < detector->pitches.size(); ++frame)
        EXPECT_FALSE(std::isnan(detector->pitches[frame])) << "frame " << frame;
    EXPECT_NEAR(detector->GetPitch(), 440, 0.05) << "the clean frames after them";
}

TEST(MPitchDetectorFFT, APeakAtTheTopOfTheBandGivesNoPitch)
{
    // A 1995 Hz tone's lag of 22 samples gives bin 186, clamped to the top
    // band bin 185, whose estimate is never made: it stays 0.
    auto detector = Detector(44100);
    detector->Feed(Signal("sine", 1995, 44100));
    EXPECT_EQ(detector->pitches, std::vector<double>(7, 0.0));
    EXPECT_EQ(detector->Frequency[185], 0);

    // At 22050 Hz bin 185 is inside the band and estimated; a new rate clears it.
    detector->SetSampleRate(22050);
    // 22050 / 4096 = 5.383 Hz per bin puts bin 185 near 996 Hz.
    detector->Feed(Signal("sine", 1995, 22050));
    EXPECT_NE(detector->Frequency[185], 0);
    detector->SetSampleRate(44100);
    detector->pitches.clear();
    detector->Feed(Signal("sine", 1995, 44100));
    // 2048 left over plus 16384 new make 18432 = 4096 + 7 × 2048, so eight frames.
    EXPECT_EQ(detector->pitches, std::vector<double>(8, 0.0)) << "with the 2048 samples left from 22050 Hz";

    // At 100 Hz the band is empty (LoBin 2048 above HiBin 2047): the peak is
    // read at the top bin, inside the arrays, and gives nothing.
    detector->SetSampleRate(100);
    // At 100 Hz a bin is 100 / 4096 Hz wide, so 50 Hz falls exactly on bin 2048.
    EXPECT_EQ(detector->LoBin, 2048);
    EXPECT_EQ(detector->HiBin, 2047);
    detector->SetMinFrequency(-1);
    detector->Feed(Signal("sine", 440, 44100));
    EXPECT_EQ(detector->GetPitch(), 0);
}

TEST(MPitchDetectorFFT, ASpectralPeakIsUsedWhenTheMaximumIsHigh)
{
    auto detector = Detector(44100);
    detector->MaxFrequency = 3000;
    detector->Feed(Signal("sine", 880, 44100));
    // 880 / 10.7666 = 81.7, so the nearest bin is 82.
    EXPECT_EQ(detector->PeakIndex, 82) << "the largest magnitude of 880 Hz";
    EXPECT_NEAR(detector->GetPitch(), 880, 0.05);

    // The level gate: the largest magnitude of a 0.5 sine is about a quarter of the frame.
    detector = Detector(44100);
    // Thresholds on either side of that quarter: 0.6 rejects the tone and 0.2 lets it through.
    detector->LevelThreshold = 0.6;
    detector->Feed(Signal("sine", 440, 44100));
    EXPECT_EQ(detector->GetPitch(), 0);
    detector = Detector(44100);
    detector->LevelThreshold = 0.2;
    detector->Feed(Signal("sine", 440, 44100));
    EXPECT_NEAR(detector->GetPitch(), 440, 0.05);
}

TEST(MPitchDetectorFFT, HoldsAStableCandidateForHoldFrames)
{
    auto detector = std::make_unique<InspectedDetector>();
    // Set before SetSampleRate, which derives HoldFrames from it: two hops of 2048 at 44100 Hz
    // give 2.
    detector->HoldTime = 2 * 2048 / 44100.0;
    detector->SetSampleRate(44100);
    ASSERT_EQ(detector->HoldFrames, 2);

    // A steady tone: taken at the third frame and every second frame after.
    detector->Feed(Signal("sine", 440, 44100));
    const auto& pitch = detector->pitches;
    EXPECT_EQ(pitch[0], 0);
    EXPECT_EQ(pitch[1], 0);
    // With HoldFrames 2 a new value is published every second frame, and the frames between keep
    // the last one with the counter at 1.
    for (size_t frame : {2, 4, 6})
        EXPECT_EQ(pitch[frame], detector->candidates[frame]) << "updated at frame " << frame;
    for (size_t frame : {3, 5}) {
        EXPECT_EQ(pitch[frame], pitch[frame - 1]) << "held at frame " << frame;
        EXPECT_EQ(detector->counters[frame], 1);
    }
    EXPECT_NEAR(pitch[6], 440, 0.05);

    // The candidates one by one: a jump of more than 25 % starts the hold
    // again, so the first candidate after it is never taken.
    struct Step {
        double candidate, pitch;
    };
    // The new rate also resets the result, so the first step below expects pitch 0.
    detector->SetSampleRate(44100);
    // The third steady candidate is taken, then every second one: 440 and 441 publish nothing, 442
    // is taken, 443 is held and 444 is taken. 600 after 444 and 480 after 603 are jumps above 25 %
    // (ratios 1.35 and 1.26), so 602 and 478 are the first values taken after them.
    const Step steps[] = {{440, 0},   {441, 0},   {442, 442}, {443, 442}, {444, 444}, {600, 444},
                          {601, 444}, {602, 602}, {603, 602}, {480, 602}, {479, 602}, {478, 478}};
    for (const Step& step : steps) {
        detector->AcceptCandidate(step.candidate);
        EXPECT_EQ(detector->GetPitch(), step.pitch) << "candidate " << step.candidate;
    }
}

TEST(MPitchDetectorFFT, SmoothingLimitsEachChangeOfTheLogarithm)
{
    auto detector = std::make_unique<InspectedDetector>();
    detector->Smoothing = 0.5;
    detector->SetSampleRate(44100);
    ASSERT_TRUE(detector->SmoothingActive);
    // This is about 0.0585 in log10, so each accepted candidate can move the pitch by a factor of
    // at most about 1.144.
    const double step = (20 * 0.0625 + 0.01) * 2048 / 44100;
    EXPECT_DOUBLE_EQ(detector->MaxLogStep, step);

    detector->AcceptCandidate(440);
    EXPECT_EQ(detector->GetPitch(), 440) << "the first pitch is taken as it is";
    detector->AcceptCandidate(880);
    // An octave up is far past the step: 440 × 1.144 ≈ 503 Hz.
    EXPECT_NEAR(std::log10(detector->GetPitch()), std::log10(440) + step, 1e-12);
    detector->AcceptCandidate(100);
    // 100 Hz pulls it down by the same single step.
    EXPECT_NEAR(std::log10(detector->GetPitch()), std::log10(440), 1e-12);
    detector->AcceptCandidate(441);
    EXPECT_NEAR(detector->GetPitch(), 441, 1e-9) << "a change within the step";

    // With HoldFrames the step covers the frames between two updates.
    detector->HoldTime = 2 * 2048 / 44100.0;
    detector->SetSampleRate(44100);
    EXPECT_DOUBLE_EQ(detector->MaxLogStep, 2 * step);
    detector->Smoothing = 1;
    detector->SetSampleRate(44100);
    EXPECT_FALSE(detector->SmoothingActive);
}

TEST(MPitchDetectorFFT, ConvertsBetweenNotesAndFrequencies)
{
    // Equal temperament around note 69 at the reference: 12 notes up doubles the frequency, and
    // note 60 is 440 × 2^(-9/12) = 261.6256.
    EXPECT_DOUBLE_EQ(MNoteToFrequency(69, 440), 440);
    EXPECT_DOUBLE_EQ(MNoteToFrequency(81, 440), 880);
    EXPECT_NEAR(MNoteToFrequency(60, 440), 261.6256, 1e-4);
    EXPECT_DOUBLE_EQ(MFrequencyToNote(220, 440), 57);
    EXPECT_NEAR(MFrequencyToNote(MNoteToFrequency(64, 442), 442), 64, 1e-12);
}
