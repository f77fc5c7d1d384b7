#pragma once

#include <cstdint>
#include <memory>

class MBitmap;
class MColor;

// How RenderToBitmap turns a sample x into the drawn value.
enum class MAudioImageMapping : int32_t {
    Signed = 0, // x
    Absolute = 1, // abs(x)
    Squared = 2, // x * x
    Decibels80 = 3, // -80 .. 0 dB as 0 .. 1; 0 below 1e-4
    Decibels120 = 4, // -120 .. 0 dB as 0 .. 1; 0 below 1e-6
};

// Up to eight channels of float samples of one length, with a sample rate and
// notes of the format the samples were loaded from. Every allocated channel
// has a zero guard sample before index 0 and at index Length, restored after
// each size change, so interpolating readers may touch one sample beyond
// either end. Size changes leave the samples themselves uninitialised.
class MSampleBuffer {
public:
    static constexpr int32_t MaxChannels = 8;

    MSampleBuffer() = default;
    MSampleBuffer(const MSampleBuffer& other) { *this = other; }
    // Copies rate, peak, source notes and samples into blocks of its own.
    MSampleBuffer& operator=(const MSampleBuffer& other);

    int32_t GetLength() const { return length_; }
    int32_t GetChannelCount() const { return channelCount_; }
    int32_t GetCapacity() const { return capacity_; }
    double GetSampleRate() const { return sampleRate_; }
    void SetSampleRate(double rate) { sampleRate_ = rate; }
    float* GetChannel(int32_t c) const { return channels_[c]; }
    float* GetSampleAddress(int32_t c, int32_t i) const { return channels_[c] + i; }
    bool IsEmpty() const { return channelCount_ == 0 || length_ == 0; }

    // The peak a MAF file stores; informational.
    float GetPeak() const { return peak_; }
    void SetPeak(float peak) { peak_ = peak; }
    // Bits per sample and sample kind of the file loaded; informational.
    int32_t GetSourceBits() const { return sourceBits_; }
    bool GetSourceIsFloat() const { return sourceIsFloat_; }
    void SetSourceBits(int32_t bits) { sourceBits_ = bits; }
    void SetSourceIsFloat(bool isFloat) { sourceIsFloat_ = isFloat; }

    // Releases the blocks; channel count, rate and source notes stay.
    void Free();
    // The size changes throw "Invalid sample buffer size." (code 2) for
    // negative counts; a block that cannot be allocated leaves the buffer
    // empty and throws "Out of memory.".
    // Channels above 8 are dropped; the same shape keeps the samples.
    void SetSize(int32_t channels, int32_t frames);
    // Keeps the samples below the new length; grows the blocks only beyond the capacity.
    void SetLength(int32_t frames);
    // Shape and rate; anything different from the current ones allocates anew.
    void SetFormat(int32_t channels, int32_t frames, double rate);

    // Converts interleaved little-endian frames of channels + skipChannels
    // samples of bits 8, 16, 24, 32 or 64 into the first channels channels,
    // ignoring the last skipChannels samples of every frame and a partial last
    // frame. Channels above 8 are skipped like skipChannels. Another bit count
    // throws "Invalid source bitrate." (code 0), no channel, a negative skip
    // or byte count "Invalid PCM layout." (code 2), before the buffer changes.
    void ImportPCM(const void* src, int32_t byteCount, int32_t bits, int32_t channels, bool isFloat,
                   int32_t skipChannels);
    // The same for signed 8-bit samples, at the 8-bit scale of ImportPCM
    // without its offset, so that 0 stays 0.
    void ImportSignedPCM8(const void* src, int32_t byteCount, int32_t channels);

    // Draws samples first .. last of every channel over the bitmap (not
    // cleared first, clipped to its clip rectangle), then blurs it lightly:
    // a poly-line per channel when they are no more than the pixels along
    // the time axis, else one span per pixel column from the column's
    // minimum to its maximum. Time runs left to right (vertical: bottom to
    // top), low .. high of the mapped value spans the other axis. One channel
    // is drawn in black, more in colourB (even channels) and colourA (odd).
    // first and last are clamped to the buffer; first > last, high <= low or
    // an unknown mapping draw nothing but still blur. An empty bitmap throws
    // "Bitmap is not initialized."; an empty buffer leaves the bitmap alone.
    void RenderToBitmap(MBitmap* bitmap, bool vertical, int32_t first, int32_t last, float low, float high,
                        MColor colourA, MColor colourB, int32_t mapping) const;

private:
    void ClearGuards();
    // Blocks of frames + 2 floats for every channel; on failure the buffer is freed.
    void AllocateBlocks(int32_t frames, int32_t keepFloats);

    float* channels_[MaxChannels] = {};
    std::unique_ptr<float[]> blocks_[MaxChannels];
    int32_t length_ = 0;
    double sampleRate_ = 44100.0;
    int32_t channelCount_ = 1;
    float peak_ = 0;
    int32_t capacity_ = 0;
    int32_t sourceBits_ = 16;
    bool sourceIsFloat_ = true;
};
