#include "audio/analysis/MPitchDetectorFFT.h"

#include "audio/math/MVectorMath.h"
#include "foundation/core/MException.h"
#include "foundation/core/MMemory.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// The phase difference brought into -pi .. pi (pi itself maps to -pi). In
// doubles throughout: a difference that is not finite meets no integer conversion.
double WrapPhase(double d)
{
    if (d > 0)
        return d - TwoPi * std::trunc((1 + std::trunc(d / std::numbers::pi)) / 2);
    return d + TwoPi * std::trunc((1 + std::trunc(-d / std::numbers::pi)) / 2);
}

} // namespace

template <int32_t MaxFrame>
void MPitchFFTBase<MaxFrame>::SetupAnalysis(int32_t n, double overlapRatio, double rate)
{
    OverlapFactor = 1 / (1 - overlapRatio);
    ExpectedPhaseStep = TwoPi / OverlapFactor;
    PeakIndex = -1;
    BinWidth = rate / n;
    LoBin = MTruncateToInt(n * 50 / rate);
    HiBin = std::min(n / 2 - 1, MTruncateToInt(n * 2000 / rate));
    // Cleared with the phases: the band's upper end is read but never estimated,
    // and must not keep an estimate made at another rate.
    MVectorZero64(LastPhase, MaxFrame / 2);
    MVectorZero64(Frequency, MaxFrame / 2);
}

template <int32_t MaxFrame>
void MPitchFFTBase<MaxFrame>::FindPeakInTimeDomain(int32_t n, const float* frame)
{
    const int32_t m = MRoundUpToPowerOfTwo(2 * n);
    if (work.GetCount() < m)
        work.SetCount(m);
    float* r = work.GetAt(0);
    MVectorCopy(r, frame, n);
    MVectorZero32(r + n, m - n);
    MFFTCreate(fft, m);
    MFFTForward(fft, r);
    MSpectrumMultiplyConjugate(r, r, r, m);
    MFFTInverse(fft, r);
    // Also silence: a frame with samples that are not finite.
    if (!(double(r[0]) > 1e-5) || !std::isfinite(r[0])) {
        PeakIndex = -1;
        return;
    }
    // The largest r after its first dip below zero.
    int32_t i = 1;
    while (i < n && r[i] >= 0)
        ++i;
    while (i < n && r[i] <= 0)
        ++i;
    const int32_t lag = i + MVectorMaxIndex(r + i, n - i);
    PeakIndex = n / lag;
}

template <int32_t MaxFrame>
void MPitchFFTBase<MaxFrame>::AnalyseSpectrum(int32_t n, const float* spectrum, bool allMagnitudes)
{
    // Pair 0 stands for (DC, Nyquist); the band never reaches it. Only the
    // band's phases are ever read, so only they are computed.
    const int32_t half = n / 2;
    const int32_t hi = std::min(HiBin, half);
    if (hi > LoBin)
        MVectorPhaseComplex(Phase + LoBin, spectrum + 2 * LoBin, hi - LoBin);
    for (int32_t k = LoBin; k < hi; ++k) {
        double d = Phase[k] - LastPhase[k];
        LastPhase[k] = Phase[k];
        d = WrapPhase(d - ExpectedPhaseStep * k);
        Frequency[k] = (d * OverlapFactor / TwoPi + k) * BinWidth;
    }
    if (allMagnitudes)
        MVectorMagnitudeComplex(Magnitude, spectrum, half);
    else if (hi >= LoBin)
        MVectorMagnitudeComplex(Magnitude + LoBin, spectrum + 2 * LoBin, hi - LoBin + 1);
}

template <int32_t MaxFrame>
int32_t MPitchFFTBase<MaxFrame>::RefinePeak(int32_t n) const
{
    const int32_t hi = std::min(HiBin, n / 2);
    int32_t i = PeakIndex;
    while (i > LoBin && i < hi) {
        const float l = Magnitude[i - 1], c = Magnitude[i], r = Magnitude[i + 1];
        if (r > l) {
            if (r <= c)
                break;
            ++i;
        } else {
            if (l <= c)
                break;
            --i;
        }
    }
    // hi wins over LoBin, so that a band left empty by a very low rate still
    // reads inside the arrays.
    return std::min(std::max(i, LoBin), hi);
}

template class MPitchFFTBase<4096>;

MPitchDetectorFFT::MPitchDetectorFFT() : MAudioFFTReader(4096)
{
    SetFrameSize(4096);
    SetOverlap(0.5);
}

void MPitchDetectorFFT::Configure()
{
    MAudioFFTReader::Configure();
    SetSampleRate(SampleRate);
}

void MPitchDetectorFFT::SetSampleRate(double rate)
{
    // The band and the bin width divide by the rate.
    if (!(rate > 0) || !std::isfinite(rate))
        throw MException(TranslateText("The sample rate must be a positive number."), MErrorInvalidArgument);
    HoldCounter = 0;
    SampleRate = rate;
    Pitch = 0;
    LastCandidate = 0;
    const int32_t hop = GetHopSize();
    HoldFrames = MRoundToInt(rate / hop * HoldTime);
    if (MIsLessOrEqual(1.0, Smoothing)) {
        SmoothingActive = false;
    } else {
        double step = (20 * std::pow(Smoothing, 4) + 0.01) * hop / rate;
        if (HoldFrames > 0)
            step *= HoldFrames;
        MaxLogStep = step;
        SmoothingActive = true;
    }
    SetupAnalysis(GetFrameSize(), GetOverlapRatio(), rate);
}

void MPitchDetectorFFT::SetMinFrequency(const double& f) { MinFrequency = f; }

void MPitchDetectorFFT::OnFrame(int32_t n, float* frame)
{
    TimeDomain = 2200 > MaxFrequency;
    if (TimeDomain)
        FindPeakInTimeDomain(n, frame);
}

void MPitchDetectorFFT::OnSpectrum(int32_t n, float* spectrum)
{
    const int32_t half = n / 2;
    const bool gate = LevelThreshold > 1e-20;
    AnalyseSpectrum(n, spectrum, gate || !TimeDomain);
    if (gate && half * LevelThreshold > MVectorMax(Magnitude, half))
        return;
    if (!TimeDomain)
        PeakIndex = MVectorMaxIndex(Magnitude, half);
    const int32_t k = RefinePeak(n);
    if (k <= 0)
        return;
    // Written so that an estimate that is not a number is rejected too.
    const double f = Frequency[k];
    if (f >= MinFrequency && f <= MaxFrequency)
        AcceptCandidate(f);
}

void MPitchDetectorFFT::AcceptCandidate(double f)
{
    if (HoldFrames <= 0) {
        Update(f);
        return;
    }
    if (LastCandidate * 0.8 <= f && f <= LastCandidate * 1.25) {
        // A stable candidate is taken once HoldFrames frames have confirmed it.
        if (--HoldCounter > 0) {
            LastCandidate = f;
        } else {
            Update(f);
            LastCandidate = f;
            HoldCounter = HoldFrames;
        }
    } else {
        // The first candidate after a jump is never taken.
        LastCandidate = f;
        HoldCounter = HoldFrames;
    }
}

void MPitchDetectorFFT::Update(double f)
{
    if (SmoothingActive && Pitch >= 1) {
        const double a = std::log10(Pitch);
        f = std::pow(10.0, std::clamp(std::log10(f), a - MaxLogStep, a + MaxLogStep));
    }
    Pitch = f;
}

double MNoteToFrequency(int32_t note, const double& a4) { return a4 * std::exp2((note - 69) / 12.0); }

double MFrequencyToNote(const double& f, const double& a4) { return 12 * std::log2(f / a4) + 69; }
