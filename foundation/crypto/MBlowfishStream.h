#pragma once

#include "foundation/crypto/MCryptoStream.h"

// The 64-bit Blowfish block cipher of 16 rounds in chained mode (8-byte
// blocks, zero vector, a short final block XORed and stored as it is). A block's
// bytes 0-3 and 4-7 are its two halves, each a little-endian word.
// A format of the framework, not meant for protecting secrets.
class MBlowfishStream : public MCryptoStream {
public:
    static constexpr int32_t KeySize = 56;

    explicit MBlowfishStream(MStream& inner);
    ~MBlowfishStream() override;

    // A key from the system's random source.
    void GenerateKeys(int32_t option) override;
    // The 56 key bytes in one Write.
    void RetrieveKey(MStream& target, int32_t which) override;
    // Reads the 56 key bytes; fewer throw "Could not read required data from stream.".
    void SetKey(MStream& source, int32_t which) override;
    // The low byte of each of the first 56 characters, the rest of the key zero.
    void SetKeyAsText(const MString& text, int32_t which) override;
    // SetKey from the 56 bytes at the address.
    void SetKeyFromBytes(const void* bytes);

protected:
    void EncryptBlock(const uint8_t* plain, uint8_t* cipher) override;
    void DecryptBlock(const uint8_t* cipher, uint8_t* plain) override;

private:
    void ScheduleKey();
    uint32_t F(uint32_t x) const;
    void EncryptHalves(uint32_t& left, uint32_t& right) const;
    void DecryptHalves(uint32_t& left, uint32_t& right) const;

    uint8_t key_[KeySize] = {};
    uint32_t p_[18] = {};
    uint32_t s_[4][256] = {};
};
