/*
 * Holds per-channel float sample blocks, resizes them, and converts interleaved PCM bytes into
 * them. Each channel block holds frames + 2 floats, and the channel pointer sits one float past
 * the start. That leaves index -1 and index length as guard samples, which ClearGuards zeroes
 * after every size change. SetSize, SetLength and SetFormat all work through Free and
 * AllocateBlocks. ImportPCM first computes the frame layout and sizes the buffer. It then tries a
 * vector fast path for common mono and stereo layouts, and otherwise falls back to a per-sample
 * loop chosen by bit depth. Source bytes are read through memcpy, so any byte address is accepted.
 */
#include "audio/files/MSampleBuffer.h"

#include "audio/math/MVectorMath.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/core/MException.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Throws before any member changes; zero channels or zero frames pass.
void CheckShape(int32_t channels, int32_t frames)
{
    if (channels < 0 || frames < 0)
        throw MException(TranslateText("Invalid sample buffer size."), MErrorInvalidArgument);
}

// memcpy reads a T from any byte address, whatever its alignment, in the machine's byte order.
template <typename T>
T Load(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The per-sample path: frames of the buffer's channels followed by skipBytes
// of ignored samples, each sample `size` bytes converted by convert().
template <typename Convert>
void ConvertFrames(MSampleBuffer& buffer, const uint8_t* p, int32_t size, int64_t skipBytes, Convert convert)
{
    const int32_t channels = buffer.GetChannelCount();
    // p advances by size for each kept channel, then by skipBytes. Example: 16-bit, 2 kept
    // channels and 1 skipped channel give 2 + 2 + 2 = 6 bytes per frame.
    for (int32_t i = 0; i < buffer.GetLength(); ++i) {
        for (int32_t c = 0; c < channels; ++c, p += size)
            buffer.GetChannel(c)[i] = convert(p);
        p += skipBytes;
    }
}

// Runs a vector operation over frames of `width` elements of T from a source
// at any byte address: a source off the alignment of T goes through an
// aligned copy, block by block. convert(first frame, elements, frame count).
template <typename T, typename Convert>
void ConvertAligned(const uint8_t* src, int32_t frames, int32_t width, Convert convert)
{
    // An aligned source goes to convert in a single call starting at frame 0, with no copy.
    if (reinterpret_cast<uintptr_t>(src) % alignof(T) == 0) {
        convert(0, reinterpret_cast<const T*>(src), frames);
        return;
    }
    constexpr int32_t BlockSize = 1024;
    T block[BlockSize];
    // This is the number of frames per block. With width 2, a block holds 512 frames of 2 elements
    // each.
    const int32_t step = BlockSize / width;
    for (int32_t i = 0; i < frames; i += step) {
        // The last block may be partial. count keeps memcpy and convert within the source frames.
        const int32_t count = std::min(step, frames - i);
        std::memcpy(block, src + size_t(i) * width * sizeof(T), size_t(count) * width * sizeof(T));
        convert(i, block, count);
    }
}

// Each divisor maps the largest positive integer to +1. The most negative value lands just below
// -1: -32768 * Scale16 is about -1.00003.
constexpr float Scale8 = 1.0f / 127;
constexpr float Scale16 = 1.0f / 32767;
constexpr float Scale24 = 1.0f / 8388607;
constexpr double Scale32 = 4.656613150633165e-10;
// The single-precision factor of the vector path for mono 32-bit integers.
constexpr float Scale32Single = 4.656613428188905e-10f;
constexpr double Scale64 = 1.0842021724855044e-19;

// The common layouts without skipped samples through the vector layer or a
// single pass; false for the others.
bool ConvertFast(MSampleBuffer& buffer, const uint8_t* src, int32_t bits, bool isFloat)
{
    // Only mono 16-bit, mono 32-bit integer or float, stereo 16-bit and stereo 32-bit float are
    // handled here. Every other depth or channel count returns false, so ImportPCM runs its
    // per-sample switch instead.
    const int32_t frames = buffer.GetLength();
    float* left = buffer.GetChannel(0);
    if (buffer.GetChannelCount() == 1) {
        if (bits == 16)
            ConvertAligned<int16_t>(src, frames, 1, [&](int32_t i, const int16_t* s, int32_t n) {
                MVectorConvertS16ToFloat(left + i, s, n, Scale16);
            });
        else if (bits == 32 && isFloat)
            MVectorCopy(left, reinterpret_cast<const float*>(src), frames);
        else if (bits == 32)
            ConvertAligned<int32_t>(src, frames, 1, [&](int32_t i, const int32_t* s, int32_t n) {
                MVectorConvertS32ToFloat(left + i, s, n, Scale32Single);
            });
        else
            return false;
        return true;
    }
    if (buffer.GetChannelCount() != 2)
        return false;
    float* right = buffer.GetChannel(1);
    if (bits == 16) {
        // The stereo 16-bit path reads through Load, so it does not depend on the source's
        // alignment.
        for (int32_t i = 0; i < frames; ++i, src += 4) {
            left[i] = float(Load<int16_t>(src)) * Scale16;
            right[i] = float(Load<int16_t>(src + 2)) * Scale16;
        }
        return true;
    }
    if (bits == 32 && isFloat) {
        ConvertAligned<uint32_t>(src, frames, 2, [&](int32_t i, const uint32_t* s, int32_t n) {
            // Float bit patterns are moved as 32-bit words, unchanged. The count is n * 2 because
            // each frame holds two words.
            MDeinterleaveStereo(left + i, right + i, s, n * 2);
        });
        return true;
    }
    return false;
}

// byteCount 0 is allowed and yields zero frames. At least one channel is required, because the
// channel count feeds the frame-size divisor.
void CheckLayout(int32_t byteCount, int32_t channels, int32_t skipChannels)
{
    if (byteCount < 0 || channels <= 0 || skipChannels < 0)
        throw MException(TranslateText("Invalid PCM layout."), MErrorInvalidArgument);
}

// Channels beyond the buffer's eight are skipped with the others; the frame
// count is computed in 64 bits, so no layout overflows it.
struct Layout {
    int32_t channels;
    int64_t skipBytes;
    int32_t frames;
};

// Example: byteCount 1000, 2-byte samples, 10 channels and 1 skip channel give kept 8, skip 3 and
// skipBytes 6. The frame count is 1000 / (2 * 11) = 45, so the partial 46th frame is dropped.
Layout FrameLayout(int32_t byteCount, int32_t size, int32_t channels, int32_t skipChannels)
{
    const int32_t kept = std::min(channels, MSampleBuffer::MaxChannels);
    const int64_t skip = int64_t(skipChannels) + (channels - kept);
    return {kept, skip * size, int32_t(byteCount / (size * (kept + skip)))};
}

} // namespace

MSampleBuffer& MSampleBuffer::operator=(const MSampleBuffer& other)
{
    // Without this guard, Free would release the very blocks that are about to be copied.
    if (this == &other)
        return *this;
    // Free zeroes length_, so the SetSize below allocates new blocks unless the copied length is
    // zero with the same channel count.
    Free();
    sampleRate_ = other.sampleRate_;
    peak_ = other.peak_;
    sourceBits_ = other.sourceBits_;
    sourceIsFloat_ = other.sourceIsFloat_;
    SetSize(other.channelCount_, other.length_);
    for (int32_t c = 0; c < channelCount_; ++c)
        MVectorCopy(channels_[c], other.channels_[c], length_);
    return *this;
}

// All eight slots are cleared whatever the channel count, so blocks left over from a larger
// earlier count are released as well.
void MSampleBuffer::Free()
{
    for (int32_t c = 0; c < MaxChannels; ++c) {
        blocks_[c].reset();
        channels_[c] = nullptr;
    }
    length_ = 0;
    capacity_ = 0;
}

void MSampleBuffer::ClearGuards()
{
    for (int32_t c = 0; c < channelCount_; ++c) {
        // Index -1 and index length_ both lie inside the block: the block has room for capacity_ +
        // 2 floats and the pointer is offset by one. This also holds when length_ is below
        // capacity_.
        channels_[c][-1] = 0;
        channels_[c][length_] = 0;
    }
}

// keepFloats floats of the old block, starting at its leading guard, go into the new block. The
// count is capped at the new size. An old block is replaced only after its successor exists; on a
// failed allocation Free releases every channel, including those already replaced.
void MSampleBuffer::AllocateBlocks(int32_t frames, int32_t keepFloats)
{
    for (int32_t c = 0; c < channelCount_; ++c) {
        const size_t size = size_t(frames) + 2;
        std::unique_ptr<float[]> block(new (std::nothrow) float[size]);
        if (!block) {
            Free();
            MThrowOutOfMemory();
        }
        if (blocks_[c])
            std::memcpy(block.get(), blocks_[c].get(), std::min(size_t(keepFloats), size) * sizeof(float));
        blocks_[c] = std::move(block);
        // The offset of one makes channels_[c][-1] the leading guard.
        channels_[c] = blocks_[c].get() + 1;
    }
}

void MSampleBuffer::SetSize(int32_t channels, int32_t frames)
{
    CheckShape(channels, frames);
    // Clamping happens before the comparison, so SetSize(10, n) on an 8-channel buffer of n frames
    // keeps its samples.
    channels = std::min(channels, MaxChannels);
    if (channels == channelCount_ && frames == length_)
        return;
    Free();
    length_ = frames;
    channelCount_ = channels;
    AllocateBlocks(frames, 0);
    // After a fresh allocation the capacity equals the length.
    capacity_ = length_;
    ClearGuards();
}

void MSampleBuffer::SetLength(int32_t frames)
{
    CheckShape(channelCount_, frames);
    // Zero frames release the blocks and reset the capacity, but the channel count stays.
    if (frames == 0) {
        Free();
    } else if (frames > capacity_) {
        // capacity_ + 2 covers the whole old block, so all old samples and both old guard slots
        // carry over. For example, growing from capacity 100 to 150 copies 102 floats.
        AllocateBlocks(frames, capacity_ + 2);
        length_ = capacity_ = frames;
        ClearGuards();
    } else if (frames != length_) {
        length_ = frames;
        ClearGuards();
    }
}

void MSampleBuffer::SetFormat(int32_t channels, int32_t frames, double rate)
{
    CheckShape(channels, frames);
    channels = std::min(channels, MaxChannels);
    if (channels == channelCount_ && MIsEqual(rate, sampleRate_) && frames == length_)
        return;
    // Free zeroes length_, so SetSize cannot take its early return when only the rate differs,
    // except when frames is zero with an unchanged channel count.
    Free();
    sampleRate_ = rate;
    SetSize(channels, frames);
}

void MSampleBuffer::ImportPCM(const void* src, int32_t byteCount, int32_t bits, int32_t channels,
                              bool isFloat, int32_t skipChannels)
{
    // The bit depth is checked before the layout, so a bad depth throws code 0 even when the
    // layout is also invalid. Every check comes before SetSize, so a rejected call leaves the
    // buffer as it was.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        throw MException(MString("Invalid source bitrate."), MErrorGeneral);
    CheckLayout(byteCount, channels, skipChannels);
    const Layout layout = FrameLayout(byteCount, bits / 8, channels, skipChannels);
    SetSize(layout.channels, layout.frames);
    // Zero frames leave the buffer sized to length 0 and stop here.
    if (length_ == 0)
        return;

    const auto* p = static_cast<const uint8_t*>(src);
    // The fast path assumes frames made of exactly the buffer's channels, so it is tried only when
    // nothing is skipped.
    if (layout.skipBytes == 0 && ConvertFast(*this, p, bits, isFloat))
        return;
    const int64_t skip = layout.skipBytes;
    switch (bits) {
    case 8:
        // The offset is 127, not 128: 0 gives -1 and 254 gives +1.
        ConvertFrames(*this, p, 1, skip,
                      [](const uint8_t* s) { return float(int32_t(s[0]) - 127) * Scale8; });
        break;
    case 16:
        ConvertFrames(*this, p, 2, skip, [](const uint8_t* s) { return float(Load<int16_t>(s)) * Scale16; });
        break;
    case 24:
        ConvertFrames(*this, p, 3, skip, [](const uint8_t* s) {
            // The three bytes go to the top of a 32-bit word; the shift back extends the sign.
            const int32_t value
                = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8;
            return float(value) * Scale24;
        });
        break;
    case 32:
        if (isFloat)
            ConvertFrames(*this, p, 4, skip, [](const uint8_t* s) { return Load<float>(s); });
        else
            ConvertFrames(*this, p, 4, skip,
                          [](const uint8_t* s) { return float(double(Load<int32_t>(s)) * Scale32); });
        break;
    case 64:
        if (isFloat)
            ConvertFrames(*this, p, 8, skip, [](const uint8_t* s) { return float(Load<double>(s)); });
        else
            ConvertFrames(*this, p, 8, skip,
                          [](const uint8_t* s) { return float(double(Load<int64_t>(s)) * Scale64); });
        break;
    }
}

void MSampleBuffer::ImportSignedPCM8(const void* src, int32_t byteCount, int32_t channels)
{
    // The bit depth is always 8 here, so only the layout is checked. skipBytes is non-zero only
    // when channels exceeds eight. A byte of 0x80 becomes -128 / 127, about -1.008.
    CheckLayout(byteCount, channels, 0);
    const Layout layout = FrameLayout(byteCount, 1, channels, 0);
    SetSize(layout.channels, layout.frames);
    ConvertFrames(*this, static_cast<const uint8_t*>(src), 1, layout.skipBytes,
                  [](const uint8_t* s) { return float(int8_t(s[0])) * Scale8; });
}
