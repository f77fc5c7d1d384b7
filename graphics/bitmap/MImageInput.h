#pragma once

#include <cstdint>
#include <memory>

class MStream;

// Image readers check the sizes a header claims before allocating: when the
// stream knows its size and holds fewer than byteCount bytes from its
// position on, this throws the stream layer's "Could not read required data
// from stream.". A stream without a size passes.
void MRequireStreamBytes(MStream& stream, int64_t byteCount);

// The bytes left from the position, or -1 when the stream cannot tell.
int64_t MStreamBytesLeft(MStream& stream);

// Whether an image of that size stays within the pixel cap of the build
// (2^28 pixels unless set otherwise); readers refuse larger images with their
// own message before allocating.
bool MImageSizeAllowed(int64_t width, int64_t height);

// Reads count bytes, in as many stream reads as the 32-bit counts need; a
// stream that ends first throws "Could not read required data from stream.".
void MReadStreamBytes(MStream& stream, uint8_t* bytes, int64_t count);

// Reads up to count bytes and returns how many came; the rest stays as it was.
int64_t MReadStreamBytesUpTo(MStream& stream, uint8_t* bytes, int64_t count);

// Bytes of an image file read through a block buffer, for decoders that take
// a byte or a small value at a time. Ending early throws the stream's read
// error. It reads ahead of what it hands out by at most one block.
class MImageByteReader {
public:
    explicit MImageByteReader(MStream& stream);
    uint8_t ReadU8()
    {
        if (next_ == end_)
            Refill(1);
        return *next_++;
    }
    // The next count bytes (at most one block), valid until the next read.
    const uint8_t* Take(int32_t count)
    {
        if (end_ - next_ < count)
            Refill(count);
        const uint8_t* bytes = next_;
        next_ += count;
        return bytes;
    }

private:
    static constexpr int32_t BlockSize = 1 << 16;
    void Refill(int32_t needed);

    MStream& stream_;
    std::unique_ptr<uint8_t[]> block_;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
};
