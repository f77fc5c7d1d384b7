#pragma once

#include <cstdint>
#include <memory>

struct MFFTSpecification;
struct MFFTWorkBuffer;

// A real FFT of Length samples (a power of two), transformed in place. The
// spectrum is packed: element 0 holds the DC value, element 1 the value of bin
// N/2, elements 2k and 2k + 1 the real and imaginary parts of bin k for
// k = 1 .. N/2 - 1. The forward transform is unscaled; the inverse divides by
// N when NormalizeInverse was set at creation. The SSE and scalar paths give
// the same bits.
class MFFT {
public:
    MFFT();
    // Copies NormalizeInverse and InverseScale and creates its own tables for the source's Length.
    MFFT(const MFFT& other);
    MFFT& operator=(const MFFT& other);
    ~MFFT();

    int32_t Length = 0;
    bool NormalizeInverse = true;
    // Applied after every inverse transform when it differs from 1.
    float InverseScale = 1.0f;
    // log2 of Length.
    int32_t Order = 0;
    // The tables of the transform and its two work arrays; none until created.
    std::unique_ptr<MFFTSpecification> Specification;
    std::unique_ptr<MFFTWorkBuffer> WorkBuffer;
};

// Makes fft ready for frames of length samples; nothing happens when length is
// already its Length. A length that is not a power of two from 2 to 2^24
// throws MException (invalid argument) and leaves fft unchanged.
void MFFTCreate(MFFT& fft, int32_t length);
void MFFTFree(MFFT& fft);
// In place; 1e-15 is added to every output value so that no later logarithm
// or phase meets an exact zero. An fft never created leaves data untouched.
void MFFTForward(MFFT& fft, float* data);
void MFFTInverse(MFFT& fft, float* data);
// How many specifications MFFTCreate has built in this process.
int64_t MFFTSpecificationsBuilt();

// For two packed spectra of n samples: DC and Nyquist multiplied, bins 1 ..
// n/2 - 1 as a * conj(b). dst may be a or b.
void MSpectrumMultiplyConjugate(float* dst, const float* a, const float* b, int32_t n);
// The same with bins 1 .. n/2 - 1 as a * b.
void MSpectrumMultiply(float* dst, const float* a, const float* b, int32_t n);
