#pragma once

#include "audio/analysis/MAudioFFTReader.h"
#include "audio/math/MFFT.h"
#include "foundation/containers/MList.h"

#include <cstdint>

// The analysis state of a pitch detector for frames of up to MaxFrame samples:
// the search band, the last spectrum's magnitudes and phases, and each band
// bin's instantaneous frequency from the phase advance since the previous frame.
template <int32_t MaxFrame>
class MPitchFFTBase {
public:
    // Derives the band and the phase step for frames of n samples overlapping
    // by overlapRatio; forgets the previous frame's phases and estimates.
    void SetupAnalysis(int32_t n, double overlapRatio, double rate);
    // The lag of the autocorrelation's main peak, as the bin PeakIndex; -1 for silence.
    void FindPeakInTimeDomain(int32_t n, const float* frame);
    // The instantaneous frequencies of the band from a packed spectrum, and
    // the magnitudes of the band (LoBin .. min(HiBin, n / 2)) or of all pairs.
    void AnalyseSpectrum(int32_t n, const float* spectrum, bool allMagnitudes);
    // PeakIndex walked uphill on the magnitudes while inside the band, then
    // clamped to LoBin .. min(HiBin, n / 2).
    int32_t RefinePeak(int32_t n) const;

    double OverlapFactor = 0; // frame size / hop
    int32_t LoBin = 0, HiBin = 0; // the band of 50 to 2000 Hz
    float Magnitude[MaxFrame / 2] = {};
    float Phase[MaxFrame / 2] = {}; // of the band's bins
    double Frequency[MaxFrame / 2] = {}; // Hz, of bins LoBin .. HiBin - 1
    double LastPhase[MaxFrame / 2] = {};
    double ExpectedPhaseStep = 0; // of bin 1 between two frames
    double BinWidth = 0;
    int32_t PeakIndex = -1;
    MFFT fft; // of the autocorrelation
    MList<float> work; // the autocorrelation, grown once
};

// The fundamental frequency of a monophonic sound fed sample by sample, from
// frames of 4096 samples overlapping by half: the autocorrelation gives a rough
// period, the phase advance of the spectrum's peak refines it, and the hold and
// smoothing rules decide whether it replaces Pitch.
class MPitchDetectorFFT : public MAudioFFTReader, protected MPitchFFTBase<4096> {
public:
    MPitchDetectorFFT();

    // Re-derives the analysis and resets the result as SetSampleRate does.
    void Configure() override;
    void OnFrame(int32_t n, float* frame) override;
    void OnSpectrum(int32_t n, float* spectrum) override;

    // Resets the result and derives everything from the rate; a rate that is
    // not a positive finite number throws MException (invalid argument).
    void SetSampleRate(double rate);
    // Candidates below f are rejected from the next frame on.
    void SetMinFrequency(const double& f);
    // The last accepted frequency in Hz; 0 until one is found.
    const double& GetPitch() const { return Pitch; }

protected:
    // The hold and smoothing rules for a candidate within the frequency limits.
    void AcceptCandidate(double f);
    void Update(double f);

    double SampleRate = 44100; // until the owner sets the rate
    double Pitch = 0;
    double LevelThreshold = -1; // gate per bin, off when not above 1e-20
    double MinFrequency = 50;
    double MaxFrequency = 2000; // below 2200 the peak comes from the autocorrelation
    double LastCandidate = 0;
    double HoldTime = 0; // seconds a candidate must stay stable
    double Smoothing = 1; // below 1 limits the change per update
    double MaxLogStep = 0; // of log10(Pitch) per update
    bool SmoothingActive = false;
    int32_t HoldFrames = 0;
    int32_t HoldCounter = 0;
    bool TimeDomain = true;
};

// a4 * 2^((note - 69) / 12).
double MNoteToFrequency(int32_t note, const double& a4);
// 12 log2(f / a4) + 69.
double MFrequencyToNote(const double& f, const double& a4);
