#pragma once

#include "foundation/crypto/MBigInteger.h"
#include "foundation/crypto/MCryptoStream.h"

// Textbook RSA on the buffering frame: each plain block of L/2 bytes, read as a
// number least significant byte first, is raised to an exponent modulo the
// L-byte modulus; a short final block is zero-padded. Blocks are unpadded:
// a format of the framework, not meant for protecting secrets.
class MRSAStream : public MCryptoStream {
public:
    // Key services' which: 0 the public key (n, e), 1 the private key (n, d).
    static constexpr int32_t PublicKey = 0;
    static constexpr int32_t PrivateKey = 1;

    // A 2048-bit key length and no key.
    explicit MRSAStream(MStream& inner);
    ~MRSAStream() override;

    // L = bits rounded up to a multiple of 64, in bytes; blocks L/2 and L bytes.
    void SetKeyLength(int32_t bits) override;
    // A new key pair of the set length; option non-zero: a random prime public
    // exponent instead of 65537. The primes come from the system's random source.
    void GenerateKeys(int32_t option) override;
    // n, then d (private) or e, each as L/4 little-endian words.
    void RetrieveKey(MStream& target, int32_t which) override;
    // Reads a key written by RetrieveKey; the key length must be set to its size first.
    void SetKey(MStream& source, int32_t which) override;

    int32_t GetKeySize() const { return keySize_; }

protected:
    void EncryptBlock(const uint8_t* plain, uint8_t* cipher) override;
    void DecryptBlock(const uint8_t* cipher, uint8_t* plain) override;

private:
    // The block as a number, x^exponent mod n, written back over outBytes bytes.
    void Transform(const uint8_t* in, int32_t inBytes, const MBigInteger& exponent, uint8_t* out,
                   int32_t outBytes);

    int32_t keySize_ = 0; // L, bytes of the modulus
    MBigInteger e_;
    MBigInteger d_;
    MBigInteger n_;
    MBigInteger block_;
    MBigInteger result_;
};
