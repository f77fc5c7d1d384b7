/*
 * Turns a block cipher into a stream. Write gathers bytes in plain_ and sends each full block
 * through WritePlainBlock, where the processor decides whether EncryptBlock runs and how many
 * bytes reach the inner stream; Finish sends the remaining short block. Read fills cipher_ from
 * the inner stream a block at a time, runs it through the processor and DecryptBlock, and keeps
 * undelivered bytes across calls in plainPosition_/plainEnd_ or rawPosition_/rawEnd_.
 * SetBlockSizes must come before any Write or Read, which CheckInitialized enforces.
 */
#include "foundation/streams/MBufferingStream.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cstring>

namespace {

// Sizes a block buffer and clears it.
void SizeBlock(MCHARBuffer& block, int32_t size)
{
    // A negative size gives an empty block, which CheckInitialized then refuses.
    block.SetSize(std::max(size, 0));
    block.Zero();
}

} // namespace

// --- Identity processor ------------------------------------------------------

void MBufferingStream::BlockModificationProcessor::SetBlockSizes(int32_t plainSize, int32_t cipherSize)
{
    plainSize_ = plainSize;
    cipherSize_ = cipherSize;
}

bool MBufferingStream::BlockModificationProcessor::PrepareEncrypt(uint8_t* plain, int32_t& length)
{
    // Example: a 16-byte block with 5 bytes gathered has bytes 5 to 15 zeroed and is still
    // encrypted into a whole cipher block.
    if (length < plainSize_)
        std::memset(plain + length, 0, size_t(plainSize_ - length));
    return true;
}

int32_t MBufferingStream::BlockModificationProcessor::AfterEncrypt(uint8_t*) { return cipherSize_; }

bool MBufferingStream::BlockModificationProcessor::PrepareDecrypt(uint8_t*, int32_t&) { return true; }

int32_t MBufferingStream::BlockModificationProcessor::AfterDecrypt(uint8_t*) { return plainSize_; }

// --- Cipher-block chaining -----------------------------------------------------

void MBufferingStream::CBCBlockModification::SetBlockSizes(int32_t plainSize, int32_t cipherSize)
{
    BlockModificationProcessor::SetBlockSizes(plainSize, cipherSize);
    // The chain covers only the bytes both blocks have: plain 16 and cipher 20 give 16.
    chainSize_ = std::max(std::min(plainSize, cipherSize), 0);
    // The chain starts from a zero vector.
    SizeBlock(previousPlain_, chainSize_);
    SizeBlock(previousCipher_, chainSize_);
}

void MBufferingStream::CBCBlockModification::MaskShortBlock(uint8_t* bytes, int32_t length)
{
    const uint8_t* mask = previousPlain_.GetData();
    for (int32_t i = 0, n = std::min(length, chainSize_); i < n; ++i)
        bytes[i] ^= mask[i];
}

bool MBufferingStream::CBCBlockModification::PrepareEncrypt(uint8_t* plain, int32_t& length)
{
    if (length < plainSize_) {
        // The length stays as it is, so the short block is written unencrypted with exactly its
        // own bytes.
        MaskShortBlock(plain, length);
        return false;
    }
    // The plaintext is saved before the XOR, so a later short block is masked with plain bytes.
    std::memcpy(previousPlain_.GetData(), plain, size_t(chainSize_));
    const uint8_t* chain = previousCipher_.GetData();
    for (int32_t i = 0; i < chainSize_; ++i)
        plain[i] ^= chain[i];
    return true;
}

int32_t MBufferingStream::CBCBlockModification::AfterEncrypt(uint8_t* cipher)
{
    // The cipher block becomes the chaining value for the next block.
    std::memcpy(previousCipher_.GetData(), cipher, size_t(chainSize_));
    return cipherSize_;
}

bool MBufferingStream::CBCBlockModification::PrepareDecrypt(uint8_t* cipher, int32_t& length)
{
    if (length < cipherSize_) {
        // previousPlain_ holds the last decrypted plain block, so the same XOR as on writing
        // restores the bytes.
        MaskShortBlock(cipher, length);
        return false;
    }
    // Held here until AfterDecrypt has used the previous cipher block.
    std::memcpy(previousPlain_.GetData(), cipher, size_t(chainSize_));
    return true;
}

int32_t MBufferingStream::CBCBlockModification::AfterDecrypt(uint8_t* plain)
{
    uint8_t* held = previousPlain_.GetData();
    uint8_t* chain = previousCipher_.GetData();
    // Per byte: the plain value is the decrypted value XOR the previous cipher; the held cipher
    // then becomes the chaining value and the plain value becomes the mask for a short block.
    for (int32_t i = 0; i < chainSize_; ++i) {
        const uint8_t p = plain[i] ^ chain[i];
        chain[i] = held[i];
        held[i] = p;
        plain[i] = p;
    }
    return plainSize_;
}

// --- The stream ------------------------------------------------------------------

MBufferingStream::MBufferingStream(MStream& inner) : inner_(&inner) {}

MBufferingStream::~MBufferingStream() = default;

void MBufferingStream::SetProcessor(std::unique_ptr<BlockModificationProcessor> processor)
{
    // With sizes already set the new processor receives them now; otherwise SetBlockSizes passes
    // them later.
    processor_ = processor ? std::move(processor) : std::make_unique<BlockModificationProcessor>();
    if (plain_.GetSize() > 0 && cipher_.GetSize() > 0)
        processor_->SetBlockSizes(plain_.GetSize(), cipher_.GetSize());
}

void MBufferingStream::SetBlockSizes(int32_t plainSize, int32_t cipherSize)
{
    SizeBlock(plain_, plainSize);
    SizeBlock(cipher_, cipherSize);
    // Bytes gathered or left over under the old sizes are dropped.
    plainPosition_ = rawPosition_ = plainEnd_ = rawEnd_ = 0;
    if (!processor_)
        processor_ = std::make_unique<BlockModificationProcessor>();
    processor_->SetBlockSizes(plainSize, cipherSize);
}

void MBufferingStream::CheckInitialized() const
{
    if (plain_.GetSize() < 1 || cipher_.GetSize() < 1)
        throw MException(TranslateText("Buffering stream has not been initialized."), MErrorNotInitialized);
}

void MBufferingStream::WritePlainBlock(int32_t length)
{
    uint8_t* plain = plain_.GetData();
    uint8_t* cipher = cipher_.GetData();
    if (processor_->PrepareEncrypt(plain, length)) {
        EncryptBlock(plain, cipher);
        const int32_t n = processor_->AfterEncrypt(cipher);
        // The processor's count is clamped so no more than the cipher buffer is written.
        inner_->Write(cipher, std::clamp(n, 0, cipher_.GetSize()));
    } else {
        inner_->Write(plain, std::clamp(length, 0, plain_.GetSize()));
    }
}

void MBufferingStream::Write(const void* bytes, int32_t count)
{
    CheckInitialized();
    const auto* from = static_cast<const uint8_t*>(bytes);
    int32_t left = std::max(count, 0);
    const int32_t plainSize = plain_.GetSize();
    // Uses <=, so a block that becomes exactly full is written at once and plainPosition_ stays
    // below the block size. Example: block 16, position 10, 20 bytes in: 6 complete the block,
    // which is written, and 14 stay with the position at 14.
    while (plainSize - plainPosition_ <= left) {
        const int32_t room = plainSize - plainPosition_;
        std::memcpy(plain_.GetData() + plainPosition_, from, size_t(room));
        from += room;
        left -= room;
        plainPosition_ = 0;
        WritePlainBlock(plainSize);
    }
    if (left > 0)
        std::memcpy(plain_.GetData() + plainPosition_, from, size_t(left));
    plainPosition_ += left;
}

void MBufferingStream::Finish()
{
    // With nothing gathered, Finish writes nothing.
    if (plainPosition_ > 0)
        WritePlainBlock(plainPosition_);
    plainPosition_ = rawPosition_ = 0;
}

int32_t MBufferingStream::Read(void* buffer, int32_t count)
{
    CheckInitialized();
    if (count < 1)
        return 0;
    auto* to = static_cast<uint8_t*>(buffer);
    int32_t delivered = 0;
    // Hands out bytes of a block from position to end; a block handed out
    // completely leaves its position at 0, "nothing left".
    const auto deliver = [&](const MCHARBuffer& block, int32_t& position, int32_t end) {
        const int32_t n = std::min(end - position, count - delivered);
        if (n > 0) {
            std::memcpy(to + delivered, block.GetData() + position, size_t(n));
            delivered += n;
            position += n;
        }
        if (position >= end)
            position = 0;
    };

    // Bytes left over from the previous call are handed out before the inner stream is read.
    if (plainPosition_ > 0)
        deliver(plain_, plainPosition_, plainEnd_);
    if (delivered < count && rawPosition_ > 0)
        deliver(cipher_, rawPosition_, rawEnd_);
    while (delivered < count) {
        // The processor sees the length the inner stream actually returned.
        int32_t length = inner_->Read(cipher_.GetData(), cipher_.GetSize());
        // End of the inner data: fewer bytes than asked are returned, possibly 0.
        if (length < 1)
            break;
        if (processor_->PrepareDecrypt(cipher_.GetData(), length)) {
            DecryptBlock(cipher_.GetData(), plain_.GetData());
            // The processor's count is clamped to the plain buffer, so delivery never reads beyond
            // it.
            plainEnd_ = std::clamp(processor_->AfterDecrypt(plain_.GetData()), 0, plain_.GetSize());
            plainPosition_ = 0;
            deliver(plain_, plainPosition_, plainEnd_);
        } else {
            // The processor has restored these bytes already; they end where the read ended.
            rawEnd_ = std::clamp(length, 0, cipher_.GetSize());
            rawPosition_ = 0;
            deliver(cipher_, rawPosition_, rawEnd_);
        }
    }
    return delivered;
}
