#pragma once

#include "foundation/streams/MHashStream.h"

#include <cstdint>

// MD5 (RFC 1321): a 16-byte digest. Buffers its 64-byte blocks itself.
class MMD5Stream : public MHashStream {
public:
    MMD5Stream() { Reset(); }

    void Write(const void* bytes, int32_t count) override;
    void Reset() override;
    // Pads the message and processes the last block.
    void Finish() override;
    void WriteDigest(MStream& target) override { WriteWords(target, state_, 4); }
    int32_t GetDigestSize() const override { return 16; }

private:
    void Transform(const uint8_t* block);

    uint64_t bitCount_ = 0;
    uint8_t block_[BlockSize] = {};
    uint32_t state_[4] = {};
};

// The MD5 of a byte block as upper-case hexadecimal text.
MString MMD5Hex(const void* bytes, int32_t count);
// The same over the string's 8-bit form (MString::ToCHARBuffer: accents
// stripped, the low byte of each character), without a terminating zero.
MString MMD5HexOfText(const MString& text);
