#pragma once

#include "foundation/streams/MHashStream.h"

#include <cstdint>

// RIPEMD-160: a 20-byte digest over the base's 64-byte blocks.
class MRIPEMDStream : public MHashStream {
public:
    MRIPEMDStream();

    // Also drops bytes still waiting from an earlier message.
    void Reset() override;
    // Pads the waiting bytes and the message length and processes the last block(s).
    void Finish() override;
    void WriteDigest(MStream& target) override { WriteWords(target, state_, 5); }
    int32_t GetDigestSize() const override { return 20; }

protected:
    void ProcessBlock(const uint8_t* block) override;

private:
    void Compress(const uint32_t* words);

    uint32_t state_[5] = {};
    uint64_t length_ = 0; // bytes in the processed blocks
};
