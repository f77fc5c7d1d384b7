#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

class MStream;

// Reads the headers and chunks of a binary file from a stream, checking every
// size against the bytes that remain before it is used. A short read raises
// "Invalid file contents. " followed by the caller's message; a skip stops at
// the end, so a chunk that claims more than the file holds ends in the
// message of the next read.
class MChunkReader {
public:
    explicit MChunkReader(MStream& stream) : stream_(stream) {}

    MStream& GetStream() const { return stream_; }
    // The bytes from the position to the end of the stream.
    int64_t GetRemaining() const;
    // Raises the message unless count bytes remain.
    void Require(int64_t count, const char* message) const;
    void Read(void* bytes, int32_t count, const char* message);
    uint32_t ReadU32(const char* message); // little-endian
    // Moves count bytes on, never beyond the end.
    void Skip(int64_t count);
    // Checks count against the stream before it allocates a block of count
    // bytes, then fills it.
    std::unique_ptr<uint8_t[]> ReadBlock(int32_t count, const char* message);

private:
    MStream& stream_;
};

// An uninitialised block of count bytes; "Out of memory." when there is none.
std::unique_ptr<uint8_t[]> MAllocateBytes(int32_t count);

// Whether the four bytes at p spell the chunk id.
inline bool MIsChunkId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

inline uint16_t MLittleEndian16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t MLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t MBigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t MBigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
