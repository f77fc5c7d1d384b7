#include "audio/generator/MSignalGenerator.h"

#include "audio/analysis/MPitchDetectorFFT.h"
#include "audio/math/MVectorMath.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/core/MException.h"
#include "foundation/core/MNumeric.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "ui/value/MAudioValueTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int N = MSignalGenerator::PeriodLength;
constexpr int H = MSignalGenerator::MaxHarmonics;
constexpr double TwoPi = 2 * std::numbers::pi;
// The pitch detector's frame comes from this many samples at least.
constexpr int AnalysisMinimum = 8192;
// The analysis starts at most this far before the sample's end.
constexpr int AnalysisWindow = 16384;

enum PostProcessStep { Sharpen, Noise, Clean, Compress, Harmonize };

// How consonant an interval of that many semitones (mod 12) sounds.
constexpr double consonance[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

// A setting bounded to its range; a value that is not a number counts as low.
double Bounded(double v, double low, double high) { return std::isnan(v) ? low : MMaxOfMin(v, low, high); }

// The 256 values mapped linearly onto 0 .. 1 by their minimum and maximum.
void MNormalizeRange256(float* x)
{
    float low = 0, high = 0;
    MVectorMinMax(x, H, &low, &high);
    if (MIsEqual(low, high))
        return;
    MVectorAddScalarInPlace(x, H, -low);
    MVectorScaleInPlace(x, H, 1 / (high - low));
}

// The period of length samples at src read with the step onto 8192 samples
// of dst by Catmull-Rom interpolation, wrapping around the period.
void MResamplePeriodCubic(const float* src, int64_t length, float* dst, double step)
{
    for (int i = 0; i < N; ++i) {
        double x = i * step;
        if (!(x < 0x1p62)) // an absurd step from an absurd rate stays a valid index
            x = std::isfinite(x) ? std::fmod(x, double(length)) : 0.0;
        const int64_t ip = int64_t(x);
        // The four taps around ip, each taken modulo the length (at least 2).
        const int64_t p1 = ip % length;
        const int64_t p0 = p1 == 0 ? length - 1 : p1 - 1;
        const int64_t p2 = p1 + 1 == length ? 0 : p1 + 1;
        const int64_t p3 = p2 + 1 == length ? 0 : p2 + 1;
        dst[i] = float(MInterpolateCubic(src[p0], src[p1], src[p2], src[p3], x - double(ip)));
    }
}

// The harmonicity weight of a harmonic whose consonance is c.
double HarmonicityWeight(double h, double c)
{
    if (h >= 0.5)
        return std::pow(c, 1 + 8 * (h - 0.5));
    if (h >= 0)
        return 2 * h * c + (1 - 2 * h);
    if (h > -0.5)
        return 1 + 2 * h * c;
    return std::pow(1 - c, 1 + 8 * (-h - 0.5));
}

// Harmonic k against the fundamental: the table's value of the nearest
// semitone less the squared detuning.
double Consonance(int k)
{
    const double semitones = 12 * std::log2(double(k));
    const int nearest = MRoundToInt(semitones);
    const double d = 2 * (semitones - nearest);
    return std::max(0.0, consonance[nearest % 12] - d * d);
}

} // namespace

void MSignalGenerator::ConvertOutputToHarmonics() { ConvertToHarmonics(output_.data()); }

void MSignalGenerator::ConvertToHarmonics(const float* period)
{
    MLocker locker(&lock_);
    float* spectrum = work1_.data();
    float* magnitudes = work2_.data();
    float* phases = work3_.data();
    MVectorMove(spectrum, period, N);
    MFFTCreate(fft_, N);
    MFFTForward(fft_, spectrum);
    // Bins 1 .. 256: the pairs after DC and Nyquist.
    MVectorMagnitudeComplex(magnitudes, spectrum + 2, H);
    MVectorPhaseComplex(phases, spectrum + 2, H);
    // Synthesis squares the magnitudes again.
    MVectorSqrt(magnitudes, magnitudes, H);
    MNormalizeRange256(magnitudes);

    MHarmonics& h = harmonics_;
    for (int j = 0; j < H; ++j) {
        h.Magnitudes[j] = magnitudes[j];
        double phase = 0;
        if (magnitudes[j] > 0.001) {
            // A sine's phase: the transform's phase is a quarter period behind.
            phase = std::fmod(phases[j] + std::numbers::pi / 2 + TwoPi, TwoPi) / TwoPi;
            if (phase >= 0.99999)
                phase = 0;
        }
        h.Phases[j] = float(phase);
    }
    mode_ = Harmonics;
    Regenerate();
}

void MSignalGenerator::SetCustomSample(const MSampleBuffer& sample)
{
    if (sample.IsEmpty())
        throw MException(TranslateText("Specified sample is empty"), MErrorGeneral);
    MLocker locker(&lock_);
    const int64_t n = sample.GetLength();
    const float* channel = sample.GetChannel(0);
    float* custom = customSample_.data();
    for (int64_t i = 0; i < N; ++i)
        custom[i] = channel[i * n / N];
    const float peak = MVectorMaxAbs(custom, N);
    if (peak > 1e-8f)
        MVectorScaleInPlace(custom, N, 1 / peak);
    hasCustomSample_ = true;
}

void MSignalGenerator::GenerateHarmonics()
{
    MLocker locker(&lock_);
    MHarmonics& h = harmonics_;
    const bool analysed = AnalyseSample();
    MRandom64 random(h.Seed);
    const double w = analysed ? 1 - Bounded(h.SampleRatio, 0, 1) : 1.0;
    if (!MIsEqual(w, 0.0))
        GenerateSeries(random, w);
    const float peak = MVectorMax(h.Magnitudes, H);
    if (peak > 1e-10f)
        MVectorScaleInPlace(h.Magnitudes, H, 1 / peak);
    PostProcess(random);
}

bool MSignalGenerator::AnalyseSample()
{
    MHarmonics& h = harmonics_;
    const MSampleBuffer& sample = h.LoadedSample;
    const int64_t n = sample.IsEmpty() ? 0 : sample.GetLength();
    if (n < N) {
        h.AnalysisMessage = TranslateText("Sample not loaded or too short.");
        return false;
    }
    const double rate = sample.GetSampleRate();
    double pitch = 0;
    // A sample shorter than the analysis window starts at its beginning.
    const double position = Bounded(h.SamplePosition, 0, 1);
    const int64_t start = std::max<int64_t>(0, std::min(int64_t(double(n) * position), n - AnalysisWindow));
    const float* data = sample.GetChannel(0) + start;
    const int64_t len = n - start;
    if (rate > 0 && std::isfinite(rate)) {
        auto detector = std::make_unique<MPitchDetectorFFT>();
        detector->SetSampleRate(rate);
        detector->SetMinFrequency(20.0);
        // One second of audio, or the rest of the sample, but at least 8192 samples.
        const int64_t count
            = std::max<int64_t>(AnalysisMinimum, int64_t(std::min(MRound(rate), double(len))));
        detector->Feed(data, int32_t(count));
        pitch = detector->GetPitch();
    }
    if (!(pitch > 10)) {
        h.AnalysisMessage = TranslateText("Unable to detect sample pitch.");
        return false;
    }

    const double period = rate / pitch;
    const int64_t periodMax = int64_t(std::min(double(N), std::trunc(period)));
    // The first rising zero crossing; none leaves the level at 0.
    int64_t s = 1;
    while (s < len && !(data[s - 1] < 0 && data[s] >= 0))
        ++s;
    const float level = s < len ? data[s] : 0.0f;

    std::vector<float> sum(N, 0.0f);
    std::vector<float> resampled(N, 0.0f);
    double remaining = h.SampleAveraging;
    int64_t periods = 0, L = 0;
    while (remaining > 0.1) {
        // The next rising crossing of the level at least periodMax - 2 samples on.
        L = std::max<int64_t>(2, periodMax - 2);
        while (s + 1 + L < len && !(data[s + L - 1] < level && data[s + L] >= level))
            ++L;
        if (s + L + 1 >= len)
            break;
        switch (h.DetectionMode) {
        case Quick:
            resampled.resize(size_t(std::max<int64_t>(L, N)));
            MVectorCopy(resampled.data(), data + s, int32_t(L));
            MVectorResampleLinear(resampled.data(), int32_t(L), N);
            break;
        case AccurateByDetection:
            MResamplePeriodCubic(data + s, L, resampled.data(), double(float(L) + level - 1.0f) / (N - 1));
            break;
        case AccurateByPitch:
            MResamplePeriodCubic(data + s, L, resampled.data(), period / (N - 1));
            break;
        default:
            break;
        }
        MVectorMultiplyAdd(sum.data(), resampled.data(), N, remaining >= 1 ? 1.0f : float(remaining));
        remaining -= 1;
        ++periods;
        s += L;
    }
    const float peak = MVectorMaxAbs(sum.data(), N);
    if (peak > 0.0001f)
        MVectorScaleInPlace(sum.data(), N, 1 / peak);

    h.PeriodSample.SetFormat(1, N, rate);
    MVectorCopy(h.PeriodSample.GetChannel(0), sum.data(), N);
    ConvertToHarmonics(h.PeriodSample.GetChannel(0));
    h.AnalysisMessage
        = MStringFormatter(TranslateText("Sample analyzed successfully.\nDetected pitch {0} Hz ({4}), "
                                         "length of a period {1} samples ({2}), analyzed {3}"))
              .Arg(pitch)
              .Arg(L)
              .Arg(MFormatMilliseconds(double(L) / rate))
              .Arg(MFormatMilliseconds(double(periods * L) / rate))
              .Arg(MFormatNoteText(pitch))
              .ToString();
    return true;
}

// The seeded random series, mixed into the magnitudes and phases by w.
void MSignalGenerator::GenerateSeries(MRandom64& random, double w)
{
    MHarmonics& h = harmonics_;
    const double harmonicity = Bounded(h.Harmonicity, -1, 1);
    const double slope = Bounded(h.Slope, -1, 1);
    const double p = std::pow(1 - Bounded(h.Fullness, 0, 1), 10);
    const double lo = -1000 * p, hi = 200 * p + 1;
    const double e = 10 * slope * slope;
    const double minimum = Bounded(h.FundamentalMinimum, 0, 1);
    float* series = work1_.data();
    series[0] = float(random.NextUnit() * (1 - minimum) + minimum);
    h.Phases[0] = float(h.Phases[0] * (1 - w));
    for (int j = 1; j < H; ++j) {
        h.Phases[j] = float(random.NextUnit() * w + h.Phases[j] * (1 - w));
        const double g = HarmonicityWeight(harmonicity, Consonance(j + 1));
        const double u = random.NextUnit();
        const double f = MMaxOfMin(lo * (1 - u) + hi * u, 0.0, 1.0);
        const double b = slope >= 0 ? j / double(H) : 1 - j / double(H);
        series[j] = float(std::pow(b, e) * f * g);
    }
    if (MIsEqual(w, 1.0))
        MVectorCopy(h.Magnitudes, series, H);
    else
        MVectorMix(h.Magnitudes, h.Magnitudes, series, H, float(1 - w), float(w));
}

void MSignalGenerator::PostProcess(MRandom64& random)
{
    MHarmonics& h = harmonics_;
    float* m = h.Magnitudes;
    const auto active = [&](PostProcessStep step) { return h.PostProcess[step] > 0.00001; };
    const auto value = [&](PostProcessStep step) { return Bounded(h.PostProcess[step], 0, 1); };
    bool changed = false;

    const double sharpen = Bounded(h.PostProcess[Sharpen], -1, 1);
    if (!MIsEqual(sharpen, 0.0)) {
        MVectorPower(m, m, H, float(std::pow(4.0, sharpen)));
        changed = true;
    }
    if (active(Noise)) {
        const double noise = value(Noise);
        for (int j = 1; j < H; ++j) // the fundamental keeps its level
            m[j] = float(MMaxOfMin(m[j] + random.NextBipolar() * noise, 0.0, 1.0));
        changed = true;
    }
    if (active(Clean)) {
        // A soft gate: silence below 90% of the threshold, a ramp up to it.
        const double g = value(Clean);
        const float t = float(0.9 * g);
        for (int j = 0; j < H; ++j) {
            if (m[j] < t)
                m[j] = 0;
            else if (m[j] < g)
                m[j] = float((m[j] - t) * g / (g - t));
        }
        changed = true;
    }
    if (active(Compress)) {
        // The line through (0, 0), (k, 1 - k) and (1, 1).
        const double k = 0.5 - 0.499 * value(Compress);
        for (int j = 0; j < H; ++j)
            m[j] = float(m[j] < k ? m[j] * (1 - k) / k : (m[j] - k) * k / (1 - k) + (1 - k));
        changed = true;
    }
    if (active(Harmonize)) {
        // Each harmonic spreads its level to its octaves before it receives from lower ones.
        const double harmonize = value(Harmonize);
        for (int k = H / 2; k >= 1; --k) {
            double a = m[k - 1];
            for (int target = 2 * k; target <= H && a >= 0.00001; target *= 2) {
                a *= harmonize;
                m[target - 1] = float(m[target - 1] + a);
            }
        }
        changed = true;
    }
    if (changed)
        MVectorClamp(m, H, 0.0f, 1.0f);
}

void MSignalGenerator::RandomizeHarmonicsSettings(double amount)
{
    MLocker locker(&lock_);
    MHarmonics& h = harmonics_;
    double* post = h.PostProcess;
    if (amount < 1 - 1e-20) {
        const auto nudge = [amount](double& v, double low, double high) {
            v = MMaxOfMin(v + MRandomBipolar() * amount, low, high);
        };
        nudge(h.Harmonicity, -1, 1);
        nudge(h.Slope, -1, 1);
        nudge(h.Fullness, 0, 1);
        nudge(h.FundamentalMinimum, 0, 1);
        nudge(post[Sharpen], -1, 1);
        nudge(post[Noise], 0, 1);
        nudge(post[Clean], 0, 1);
        nudge(post[Compress], 0, 1);
        nudge(post[Harmonize], 0, 1);
        nudge(h.SampleRatio, 0, 1);
        return;
    }
    h.Harmonicity = MRandomPowerBipolar(0.5);
    h.Slope = MRandomPowerBipolar(2);
    h.Fullness = MRandomUnit();
    h.FundamentalMinimum = MRandomPower(0.5);
    h.Seed = MRandom64::GetGlobal().Next();
    post[Sharpen] = 2 * MRandomOrZero(0.5) - 1;
    post[Noise] = MRandomOrZero(0.5);
    post[Clean] = MRandomOrZero(0.5);
    post[Compress] = MRandomOrZero(0.5);
    post[Harmonize] = MRandomOrZero(0.5);
    h.SampleRatio = MRandomOrZero(0.5);
}

void MSignalGenerator::RandomizeHarmonics()
{
    if (mode_ != Harmonics)
        return;
    RandomizeHarmonicsSettings(1.0);
    GenerateHarmonics();
    Regenerate();
}
