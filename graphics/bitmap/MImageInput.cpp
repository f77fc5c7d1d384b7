/*
 * Stream helpers for image decoders: the bytes left, the size cap, reads split into chunks that
 * fit 32-bit counts, and the refill of the byte reader's block.
 */
#include "graphics/bitmap/MImageInput.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MStream.h"

#include <cstring>

int64_t MStreamBytesLeft(MStream& stream)
{
    try {
        const int64_t left = stream.GetSize() - stream.GetPosition();
        return left < 0 ? 0 : left;
    } catch (const MException& e) {
        // Only an unimplemented size query yields -1; other errors reach the caller.
        if (e.GetCode() != MErrorNotImplemented)
            throw;
        return -1;
    }
}

bool MImageSizeAllowed(int64_t width, int64_t height)
{
    // Dividing the cap by the height avoids overflowing a product; with a cap of 1000 and a height
    // of 10, widths up to 100 pass.
    return width >= 0 && height >= 0 && (height == 0 || width <= int64_t(TARNWICK_MAX_IMAGE_PIXELS) / height);
}

void MRequireStreamBytes(MStream& stream, int64_t byteCount)
{
    const int64_t left = MStreamBytesLeft(stream);
    if (left >= 0 && left < byteCount)
        MThrowStreamReadError();
}

void MReadStreamBytes(MStream& stream, uint8_t* bytes, int64_t count)
{
    while (count > 0) {
        // Chunks of at most 2^30 bytes keep each count within int32_t.
        const int32_t chunk = int32_t(count < (1 << 30) ? count : (1 << 30));
        stream.ReadExact(bytes, chunk);
        bytes += chunk;
        count -= chunk;
    }
}

int64_t MReadStreamBytesUpTo(MStream& stream, uint8_t* bytes, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const int32_t got
            = stream.Read(bytes + done, int32_t(count - done < (1 << 30) ? count - done : (1 << 30)));
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

MImageByteReader::MImageByteReader(MStream& stream) : stream_(stream), block_(new uint8_t[BlockSize]) {}

void MImageByteReader::Refill(int32_t needed)
{
    // The bytes not yet handed out move to the front.
    const int32_t kept = int32_t(end_ - next_);
    if (kept > 0)
        std::memmove(block_.get(), next_, size_t(kept));
    int32_t filled = kept;
    // Reads until at least needed bytes are buffered, taking as much of the block as each read
    // gives.
    while (filled < needed) {
        const int32_t got = stream_.Read(block_.get() + filled, BlockSize - filled);
        if (got <= 0)
            MThrowStreamReadError();
        filled += got;
    }
    next_ = block_.get();
    end_ = block_.get() + filled;
}
