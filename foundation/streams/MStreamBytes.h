#pragma once

#include "foundation/core/MBuffer.h"

#include <cstdint>

class MStream;

// "Text stream is not open." (code 258): text written with no stream attached.
[[noreturn]] void MThrowTextStreamNotOpen();

// Read-side buffer between a text codec and a stream; never owns the stream.
class MStreamByteReader {
public:
    MStreamByteReader() = default;
    MStreamByteReader(const MStreamByteReader&) = delete;
    MStreamByteReader& operator=(const MStreamByteReader&) = delete;

    void Attach(MStream* stream, int32_t bufferSize);
    void Release() { stream_ = nullptr; }

    // Both throw "No more data in source stream." (code 256) at the end of the data.
    uint8_t ReadByte();
    uint16_t ReadU16(); // low byte first
    // The same, returning false at the end of the data instead of throwing;
    // errors of the stream itself still propagate.
    bool TryReadByte(uint8_t& value);
    bool TryReadU16(uint16_t& value);

private:
    MStream* stream_ = nullptr;
    MCHARBuffer buffer_; // its length is the refill size
    int32_t fill_ = 0;
    int32_t position_ = 0;
};

// Write-side buffer of 1024 bytes between a text codec and a stream; never
// owns the stream. Destruction flushes.
class MStreamByteWriter {
public:
    MStreamByteWriter() = default;
    ~MStreamByteWriter();
    MStreamByteWriter(const MStreamByteWriter&) = delete;
    MStreamByteWriter& operator=(const MStreamByteWriter&) = delete;

    void Attach(MStream* stream);
    // Flushes, then forgets the stream.
    void Release();
    // Flushes and returns the stream, for writing to it directly.
    MStream* FlushAndGetStream();

    // Both throw when no stream is attached.
    void WriteByte(uint8_t value);
    void WriteU16(uint16_t value); // low byte first
    void Flush();

private:
    static constexpr int32_t BufferSize = 1024;

    MStream* stream_ = nullptr;
    MCHARBuffer buffer_;
    int32_t fill_ = 0;
};
