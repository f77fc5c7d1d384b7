#include "audio/analysis/MAudioFFTReader.h"

#include "audio/math/MVectorMath.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>

MAudioFFTReader::MAudioFFTReader(int32_t largestFrameSize) : largestFrameSize_(largestFrameSize)
{
    MGenerateAnalysisWindow(window_, frameSize_, MSignalWindowType::Hann);
}

MAudioFFTReader::~MAudioFFTReader() = default;

void MAudioFFTReader::Configure()
{
    fill_ = std::min(fill_, frameSize_);
    window_.EnsureHann(frameSize_);
    keptSamples_ = std::clamp(MTruncateToInt(overlap_ * frameSize_), 0, frameSize_ - 1);
    overlapRatio_ = double(keptSamples_) / frameSize_;
}

void MAudioFFTReader::OnFrame(int32_t, float*) {}
void MAudioFFTReader::OnWindowedFrame(int32_t, float*) {}
void MAudioFFTReader::OnSpectrum(int32_t, float*) {}

void MAudioFFTReader::SetFrameSize(const int32_t& n)
{
    if (n < 2 || n > largestFrameSize_ || (n & (n - 1)) != 0)
        throw MException(
            MStringFormatter(TranslateText("The frame size must be a power of two from 2 to {0}."))
                .Arg(largestFrameSize_)
                .ToString(),
            MErrorInvalidArgument);
    if (n != frameSize_) {
        frameSize_ = n;
        Configure();
    }
}

void MAudioFFTReader::SetOverlap(const double& x)
{
    if (x != overlap_) {
        overlap_ = x;
        Configure();
    }
}

void MAudioFFTReader::Feed(const float* samples, int32_t count)
{
    // A hook may change the overlap; this call keeps the samples it started with.
    const int32_t kept = keptSamples_;
    MFFTCreate(fft_, frameSize_);
    while (count > 0) {
        const int32_t m = std::min(frameSize_ - fill_, count);
        MVectorCopy(frame_ + fill_, samples, m);
        fill_ += m;
        samples += m;
        count -= m;
        if (fill_ == frameSize_) {
            OnFrame(frameSize_, frame_);
            MVectorMultiply(work_, frame_, window_.Values.GetAt(0), frameSize_);
            OnWindowedFrame(frameSize_, work_);
            MFFTCreate(fft_, frameSize_); // nothing to do unless a hook changed the size
            MFFTForward(fft_, work_);
            OnSpectrum(frameSize_, work_);
            // Below the frame size even if a hook shrank it, so every frame
            // consumes a sample and the move stays inside the frame.
            const int32_t keep = std::min(kept, frameSize_ - 1);
            MVectorMove(frame_, frame_ + frameSize_ - keep, keep);
            fill_ = keep;
        }
    }
}
