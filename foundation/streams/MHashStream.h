#pragma once

#include "foundation/streams/MStream.h"

#include <cstdint>
#include <memory>

// A write-only stream that digests what is written to it. The base gathers
// the bytes into 64-byte blocks for ProcessBlock; a derived hash that buffers
// on its own overrides Write instead. Finish completes the digest, which can
// then be handed out any number of times; Reset starts a new message.
class MHashStream : public MStream {
public:
    MHashStream() = default;
    ~MHashStream() override;
    MHashStream(const MHashStream&) = delete;
    MHashStream& operator=(const MHashStream&) = delete;

    // Throws "Cryptographic hash stream has not been initialized." (code 0)
    // while the block buffer is not set up.
    void Write(const void* bytes, int32_t count) override;
    bool IsOpen() override { return true; }

    virtual void Reset() { fill_ = 0; }
    // The base zero-fills a partly filled block and processes it.
    virtual void Finish();
    // The digest bytes in the algorithm's standard order, with one Write.
    virtual void WriteDigest(MStream& target) = 0;
    virtual int32_t GetDigestSize() const = 0;

    // The digest as upper-case hexadecimal text, two characters a byte.
    MString GetDigestHex();

protected:
    static constexpr int32_t BlockSize = 64;

    // Sets up the 64-byte block buffer; nothing waits in it afterwards.
    void InitBlock();
    virtual void ProcessBlock(const uint8_t* /*block*/) {}

    int32_t GetFill() const { return fill_; }
    const uint8_t* GetWaitingBytes() const { return block_.get(); }
    void ClearFill() { fill_ = 0; }

    // Helpers of the derived hashes, which all work on little-endian words.
    static void DecodeWords(const uint8_t* block, uint32_t words[16])
    {
        for (int i = 0; i < 16; ++i, block += 4)
            words[i] = uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16
                | uint32_t(block[3]) << 24;
    }
    static void WriteWords(MStream& target, const uint32_t* words, int32_t count);

private:
    int32_t blockSize_ = 0; // 0 until the block buffer is set up
    int32_t fill_ = 0; // bytes waiting in the block buffer
    std::unique_ptr<uint8_t[]> block_;
};
