/*
 * Smooths one period with a normalized Gaussian kernel, applied circularly. SetWidth rebuilds the
 * kernel only when the radius changes, and it drops the cached kernel spectrum. Process wraps r
 * samples around each end of the period. It then either sums shifted, weighted copies directly or
 * multiplies FFT spectra, rebuilding the kernel spectrum whenever the FFT length changes.
 */
#include "audio/generator/MPeriodSmoother.h"

#include "audio/math/MVectorMath.h"

#include <algorithm>
#include <cmath>

void MPeriodSmoother::SetWidth(double width)
{
    // Bounded (NaN counts as 0) so that the kernel never outgrows the period.
    width = width > 0 ? std::min(width, double(MaxRadius)) : 0.0;
    const int r = int(std::ceil(width));
    if (r == radius_)
        return;
    radius_ = r;
    spectrumLength_ = 0;
    kernel_.assign(size_t(2 * r + 1), 0.0f);
    kernel_[size_t(r)] = 1.0f;
    // The outermost tap sits at x ≈ 2, with weight exp(-4) ≈ 0.018. Example: width 1 gives r = 1
    // and g = 0.0183, so weightSum_ is 1.0366 before scaling. Width 0 gives r = 0, the loop never
    // runs, and the kernel is the single tap 1.
    const double d = 2.0 / width;
    double x = 0, sum = 0;
    for (int k = 1; k <= r; ++k) {
        x += d;
        const float g = float(std::exp(-x * x));
        kernel_[size_t(r - k)] = kernel_[size_t(r + k)] = g;
        sum += g;
    }
    weightSum_ = 1 + 2 * sum;
    MVectorScaleInPlace(kernel_.data(), int32_t(kernel_.size()), float(1 / weightSum_));
}

void MPeriodSmoother::Process(float* dst, const float* src)
{
    const int r = radius_;
    const int padded = PeriodLength + 2 * r;
    int n = padded;
    if (r > DirectRadiusLimit)
        for (n = 1; n < padded;)
            n *= 2;
    // r samples from the period's end, the period, then its start again.
    buffer_.assign(size_t(n), 0.0f);
    for (int i = 0; i < padded; ++i)
        buffer_[size_t(i)] = src[(i - r + PeriodLength) % PeriodLength];

    if (r <= DirectRadiusLimit) {
        // dst[i] is the sum over m of kernel[m] * buffer[i + m], which covers src[i - r .. i + r].
        MVectorScaledCopy(dst, buffer_.data(), PeriodLength, kernel_[0]);
        for (int m = 1; m <= 2 * r; ++m)
            MVectorMultiplyAdd(dst, buffer_.data() + m, PeriodLength, kernel_[size_t(m)]);
        return;
    }
    if (spectrumLength_ != n) {
        MFFTCreate(fft_, n);
        kernelSpectrum_.assign(size_t(n), 0.0f);
        MVectorCopy(kernelSpectrum_.data(), kernel_.data(), int32_t(kernel_.size()));
        MFFTForward(fft_, kernelSpectrum_.data());
        spectrumLength_ = n;
    }
    MFFTForward(fft_, buffer_.data());
    MSpectrumMultiply(buffer_.data(), buffer_.data(), kernelSpectrum_.data(), n);
    MFFTInverse(fft_, buffer_.data());
    // The circular product puts the result centred on period sample i at index i + 2r. Since n ≥
    // padded, the terms for these indices come only from i .. i + 2r, so the zero padding never
    // wraps into the kept samples.
    MVectorCopy(dst, buffer_.data() + 2 * r, PeriodLength);
}
