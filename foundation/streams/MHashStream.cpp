/*
 * Gathers written bytes into fixed-size blocks for the derived hash's ProcessBlock. A finished
 * digest becomes text by writing it into a memory stream and reading that back as hexadecimal.
 */
#include "foundation/streams/MHashStream.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/text/MTranslation.h"

#include <cstring>

MHashStream::~MHashStream() = default;

void MHashStream::Write(const void* bytes, int32_t count)
{
    // blockSize_ stays zero until InitBlock runs, so a derived hash that never called it cannot
    // take bytes.
    if (blockSize_ < 1)
        throw MException(TranslateText("Cryptographic hash stream has not been initialized."), MErrorGeneral);
    if (count <= 0)
        return;
    auto p = static_cast<const uint8_t*>(bytes);
    // Example with 64-byte blocks: fill 60 and count 10 take 4 bytes to complete the block,
    // process it, then leave 6 bytes waiting.
    while (fill_ + count >= blockSize_) {
        const int32_t take = blockSize_ - fill_;
        if (fill_ == 0) {
            ProcessBlock(p); // a whole block of the input needs no copy
        } else {
            std::memcpy(block_.get() + fill_, p, size_t(take));
            ProcessBlock(block_.get());
            fill_ = 0;
        }
        p += take;
        count -= take;
    }
    std::memcpy(block_.get() + fill_, p, size_t(count));
    fill_ += count;
}

void MHashStream::Finish()
{
    if (fill_ == 0)
        return;
    std::memset(block_.get() + fill_, 0, size_t(blockSize_ - fill_));
    ProcessBlock(block_.get());
    fill_ = 0;
}

MString MHashStream::GetDigestHex()
{
    MMemoryStream digest;
    WriteDigest(digest);
    return digest.ReadAllHex();
}

void MHashStream::InitBlock()
{
    // Allocates only when the buffer is missing, so a repeated call just empties it.
    if (blockSize_ != BlockSize) {
        block_ = std::make_unique<uint8_t[]>(BlockSize);
        blockSize_ = BlockSize;
    }
    fill_ = 0;
}

void MHashStream::WriteWords(MStream& target, const uint32_t* words, int32_t count)
{
    // Room for 16 words; each word goes out least significant byte first.
    uint8_t bytes[64];
    for (int32_t i = 0; i < count; ++i)
        for (int32_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = uint8_t(words[i] >> (8 * b));
    target.Write(bytes, 4 * count);
}
