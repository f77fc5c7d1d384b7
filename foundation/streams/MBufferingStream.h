#pragma once

#include "foundation/core/MBuffer.h"
#include "foundation/streams/MStream.h"

#include <memory>

// Turns a block transformation into a stream: written bytes are gathered into
// plain blocks, each whole block is transformed into a cipher block for the
// inner stream, and reading does the reverse. The inner stream is not owned.
class MBufferingStream : public MStream {
public:
    // Decides how blocks are chained and how a short final block is treated.
    // This base is the identity: a short block is zero-padded and transformed.
    class BlockModificationProcessor {
    public:
        virtual ~BlockModificationProcessor() = default;

        virtual void SetBlockSizes(int32_t plainSize, int32_t cipherSize);
        // Prepares length bytes of a plain block; true when the block is to be
        // encrypted, false when its (possibly changed) length bytes go out as they are.
        virtual bool PrepareEncrypt(uint8_t* plain, int32_t& length);
        // Returns the number of cipher bytes to write.
        virtual int32_t AfterEncrypt(uint8_t* cipher);
        // The same for length bytes read from the inner stream.
        virtual bool PrepareDecrypt(uint8_t* cipher, int32_t& length);
        // Returns the number of plain bytes to deliver.
        virtual int32_t AfterDecrypt(uint8_t* plain);

    protected:
        int32_t plainSize_ = 0;
        int32_t cipherSize_ = 0;
    };

    // Cipher-block chaining from a zero vector. A final block shorter than a
    // whole one is XORed with the last whole plain block and stored unencrypted,
    // so the output has exactly the input's length.
    class CBCBlockModification : public BlockModificationProcessor {
    public:
        void SetBlockSizes(int32_t plainSize, int32_t cipherSize) override;
        bool PrepareEncrypt(uint8_t* plain, int32_t& length) override;
        int32_t AfterEncrypt(uint8_t* cipher) override;
        bool PrepareDecrypt(uint8_t* cipher, int32_t& length) override;
        int32_t AfterDecrypt(uint8_t* plain) override;

    private:
        // XORs the first length bytes (at most a chain) with the previous plain block.
        void MaskShortBlock(uint8_t* bytes, int32_t length);

        int32_t chainSize_ = 0; // the smaller block size
        MCHARBuffer previousPlain_;
        MCHARBuffer previousCipher_;
    };

    explicit MBufferingStream(MStream& inner);
    ~MBufferingStream() override;

    // Replaces the processor; null installs an identity processor.
    void SetProcessor(std::unique_ptr<BlockModificationProcessor> processor);
    // Sizes both blocks and restarts both positions.
    void SetBlockSizes(int32_t plainSize, int32_t cipherSize);

    void Write(const void* bytes, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    bool IsOpen() override { return true; }

    // Writes the final short block; a writer calls it once after the last Write.
    virtual void Finish();

protected:
    virtual void EncryptBlock(const uint8_t* plain, uint8_t* cipher) = 0;
    virtual void DecryptBlock(const uint8_t* cipher, uint8_t* plain) = 0;

private:
    void CheckInitialized() const;
    // Sends the first length gathered plain bytes through the processor to the inner stream.
    void WritePlainBlock(int32_t length);

    MStream* inner_;
    MCHARBuffer plain_;
    MCHARBuffer cipher_;
    int32_t plainPosition_ = 0; // writing: bytes gathered; reading: next undelivered decrypted byte
    int32_t rawPosition_ = 0; // reading: next undelivered byte of an untransformed block
    int32_t plainEnd_ = 0; // reading: end of the decrypted bytes
    int32_t rawEnd_ = 0; // reading: end of the untransformed bytes
    std::unique_ptr<BlockModificationProcessor> processor_;
};
