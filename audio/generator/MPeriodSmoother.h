#pragma once

#include "audio/math/MFFT.h"

#include <vector>

// Circular Gaussian smoothing of one 8192-sample period: a direct sum for
// narrow kernels, FFT convolution for wider ones.
class MPeriodSmoother {
public:
    static constexpr int PeriodLength = 8192;
    // Radii above this one go through the FFT.
    static constexpr int DirectRadiusLimit = 30;
    static constexpr int MaxRadius = PeriodLength / 2;

    MPeriodSmoother() { SetWidth(1.0); }

    // Width is clamped to 0 .. MaxRadius. Rebuilds the kernel when ceil(width) differs from the current
    // radius.
    void SetWidth(double width);
    // dst may equal src.
    void Process(float* dst, const float* src);

    int GetRadius() const { return radius_; }
    const std::vector<float>& GetKernel() const { return kernel_; }
    double GetWeightSum() const { return weightSum_; }

private:
    int radius_ = 0;
    std::vector<float> kernel_;
    std::vector<float> buffer_;
    int spectrumLength_ = 0;
    MFFT fft_;
    std::vector<float> kernelSpectrum_;
    double weightSum_ = 1.0;
};
