#pragma once

#include "foundation/streams/MStream.h"

// A growable byte array with a position. The bytes are shared with
// GetBuffer results and with streams made by ShareFrom or Assign until one
// side writes. Positions and sizes are 64-bit; the capacity is a buffer's,
// so a write that would reach beyond 2 GiB throws instead of wrapping.
class MMemoryStream : public MStream {
public:
    MMemoryStream() = default;
    // A buffer of n bytes, all of them counted as data (zero until filled).
    explicit MMemoryStream(int32_t capacity);
    // A private copy of the bytes.
    MMemoryStream(const void* bytes, int32_t count);
    // Shares the buffer; all its bytes are data.
    explicit MMemoryStream(const MCHARBuffer& buffer);

    void Write(const void* bytes, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    // As MStream's, except that the end of the data after anything at all,
    // even a carriage return alone, completes the line.
    MStreamReadLineResult ReadLine(char* buffer, int32_t size) override;
    // The position is clamped to 0..size.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    void Flush() override {}
    bool IsEndOfStream() override { return position_ >= size_; }
    int64_t GetSize() override { return size_; }
    bool IsOpen() override { return true; }

    // The first byte; valid until the next write that grows the buffer.
    uint8_t* GetData() const { return data_.GetData(); }
    uint8_t* GetCurrentData() const { return data_.GetData() + position_; }
    // A shared copy of the bytes, whose length may exceed the size.
    MCHARBuffer GetBuffer() const { return data_; }

    void Assign(const MCHARBuffer& buffer);
    void ShareFrom(const MMemoryStream& other);
    void Clear();
    // Frees the spare capacity.
    void Compact();
    // Grows the buffer to at least n bytes (to a power of two when it holds
    // bytes already, never shrinking it then); size and position are clipped to n.
    void SetCapacity(int32_t n);

private:
    void MakePrivate();

    MCHARBuffer data_; // its length is the capacity
    int64_t size_ = 0;
    int64_t position_ = 0;
};
