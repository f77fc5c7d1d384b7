/*
 * Measures the bytes a stream has left and rejects headers that claim more, letting streams
 * without a size pass.
 */
#include "graphics/bitmap/MImageStreamLimits.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MStream.h"

int64_t MStreamBytesLeft(MStream& stream)
{
    try {
        const int64_t left = stream.GetSize() - stream.GetPosition();
        return left < 0 ? 0 : left;
    } catch (const MException& e) {
        // Only an unimplemented size query means unknown.
        if (e.GetCode() != MErrorNotImplemented)
            throw;
        return -1;
    }
}

void MRequireStreamBytes(MStream& stream, int64_t byteCount)
{
    const int64_t left = MStreamBytesLeft(stream);
    if (left >= 0 && left < byteCount)
        MThrowStreamReadError();
}
