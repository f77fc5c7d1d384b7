#pragma once

#include "audio/math/MAnalysisWindow.h"
#include "audio/math/MFFT.h"
#include "foundation/core/MObject.h"

#include <cstdint>

// Cuts a stream of samples, fed in pieces of any size, into frames of
// FrameSize samples that overlap by KeptSamples, and hands every complete frame
// to the hooks: raw, multiplied by a Hann window, and as its packed spectrum.
// A hook may change its array; a change to the raw frame carries into the
// windowing and into the samples kept for the next frame.
class MAudioFFTReader : public MObject {
public:
    MAudioFFTReader() : MAudioFFTReader(MaxFrameSize) {}
    ~MAudioFFTReader() override;

    // Recomputes the window and the overlap after a change of FrameSize or Overlap.
    virtual void Configure();
    virtual void OnFrame(int32_t n, float* frame);
    virtual void OnWindowedFrame(int32_t n, float* windowed);
    virtual void OnSpectrum(int32_t n, float* spectrum);

    // A power of two from 2 to the reader's largest frame size; any other size
    // throws MException (invalid argument) and changes nothing.
    void SetFrameSize(const int32_t& n);
    // The fraction of a frame shared with the next; 1 or more keeps all but one
    // sample, a negative fraction none.
    void SetOverlap(const double& x);
    // Appends the samples and processes every frame they complete.
    void Feed(const float* samples, int32_t count);

    int32_t GetHopSize() const { return frameSize_ - keptSamples_; }
    int32_t GetFill() const { return fill_; }
    int32_t GetFrameSize() const { return frameSize_; }
    double GetOverlap() const { return overlap_; }
    double GetOverlapRatio() const { return overlapRatio_; }
    int32_t GetKeptSamples() const { return keptSamples_; }

    static constexpr int32_t MaxFrameSize = 32768;

protected:
    // For subclasses whose own arrays hold smaller frames.
    explicit MAudioFFTReader(int32_t largestFrameSize);

private:
    float frame_[MaxFrameSize];
    float work_[MaxFrameSize]; // the windowed frame, then its spectrum
    int32_t largestFrameSize_;
    int32_t fill_ = 0;
    int32_t frameSize_ = 4096;
    double overlap_ = 0.0;
    double overlapRatio_ = 0.0;
    int32_t keptSamples_ = 0;
    MAnalysisWindow window_;
    MFFT fft_;
};
