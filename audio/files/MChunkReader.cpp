/*
 * Bounds-checked reading for chunked binary files: a size is compared with the bytes left in the
 * stream before it is read or allocated, and a short read raises the caller's message.
 */
#include "audio/files/MChunkReader.h"

#include "foundation/core/MStandardErrors.h"
#include "foundation/streams/MStream.h"

#include <algorithm>
#include <new>

int64_t MChunkReader::GetRemaining() const
{
    // Clamped at 0 so that a position past the end counts as nothing left rather than a negative
    // amount.
    return std::max<int64_t>(0, stream_.GetSize() - stream_.GetPosition());
}

void MChunkReader::Require(int64_t count, const char* message) const
{
    if (count > GetRemaining())
        MThrowInvalidFileContents(message);
}

void MChunkReader::Read(void* bytes, int32_t count, const char* message)
{
    // A count of zero or less reads nothing and never fails.
    if (count > 0 && stream_.Read(bytes, count) != count)
        MThrowInvalidFileContents(message);
}

uint32_t MChunkReader::ReadU32(const char* message)
{
    uint8_t bytes[4];
    Read(bytes, 4, message);
    return MLittleEndian32(bytes);
}

void MChunkReader::Skip(int64_t count)
{
    count = std::min(count, GetRemaining());
    if (count > 0)
        stream_.Seek(count, MSeekCurrent);
}

std::unique_ptr<uint8_t[]> MChunkReader::ReadBlock(int32_t count, const char* message)
{
    // A claimed size larger than the file fails here with the caller's message, before any memory
    // of that size is requested.
    Require(count, message);
    std::unique_ptr<uint8_t[]> block = MAllocateBytes(count);
    Read(block.get(), count, message);
    return block;
}

std::unique_ptr<uint8_t[]> MAllocateBytes(int32_t count)
{
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(count)]);
    if (!block)
        MThrowOutOfMemory();
    return block;
}
