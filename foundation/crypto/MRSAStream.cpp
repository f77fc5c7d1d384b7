/*
 * Textbook RSA blocks for the crypto stream frame: SetKeyLength sizes the modulus and both block
 * sizes, GenerateKeys or SetKey supplies n with e or d, and the frame then calls EncryptBlock or
 * DecryptBlock for each block. Both go through Transform, which copies the block into a big
 * integer's little-endian digits and raises it to the exponent modulo n.
 */
#include "foundation/crypto/MRSAStream.h"

#include <bit>
#include <cstring>

// Blocks are copied straight into the digits, which are little-endian words.
static_assert(std::endian::native == std::endian::little);

MRSAStream::MRSAStream(MStream& inner) : MCryptoStream(inner) { SetKeyLength(2048); }

MRSAStream::~MRSAStream() = default;

void MRSAStream::SetKeyLength(int32_t bits)
{
    // Rounds up to whole 64-bit words: 2048 bits give 256 bytes, and 1000 bits give 128.
    keySize_ = int32_t((int64_t(bits) + 63) / 64 * 8); // no overflow near the largest bit count
    SetBlockSizes(keySize_ / 2, keySize_);
    e_.ResizeBytes(keySize_);
    d_.ResizeBytes(keySize_);
    n_.ResizeBytes(keySize_);
}

void MRSAStream::GenerateKeys(int32_t option)
{
    const bool randomExponent = option != 0;
    MBigInteger p, q, p1, q1, phi, t, quotient, remainder;
    p.ResizeBytes(keySize_ / 2);
    q.ResizeBytes(keySize_ / 2);
    // Everything from the primes on is redone until the check at the end finds e * d - 1 divisible
    // by phi.
    do {
        p.GeneratePrime(50);
        do
            q.GeneratePrime(50);
        while (MBigInteger::Compare(q, p) >= 0);
        n_.Multiply(p, q);
        p1.SubtractOne(p);
        q1.SubtractOne(q);
        phi.Multiply(p1, q1);
        if (randomExponent) {
            e_.ResizeBytes(keySize_);
            e_.GeneratePrime(keySize_ / 4 + 50);
        } else {
            e_.SetTo65537();
        }
        d_.ModInverse(e_, phi);
        // e * d = 1 mod phi, or the exponent was not coprime to phi.
        t.Multiply(e_, d_);
        t.SubtractOne(t);
        quotient.Divide(t, phi, remainder);
    } while (MBigInteger::CompareWithDigit(remainder, 0) != 0);
    // Brought back to L bytes, so RetrieveKey writes each number at the fixed width.
    n_.ResizeBytes(keySize_);
    e_.ResizeBytes(keySize_);
    d_.ResizeBytes(keySize_);
}

void MRSAStream::RetrieveKey(MStream& target, int32_t which)
{
    n_.WriteTo(target);
    (which == PrivateKey ? d_ : e_).WriteTo(target);
}

void MRSAStream::SetKey(MStream& source, int32_t which)
{
    n_.ReadFrom(source);
    (which == PrivateKey ? d_ : e_).ReadFrom(source);
}

void MRSAStream::Transform(const uint8_t* in, int32_t inBytes, const MBigInteger& exponent, uint8_t* out,
                           int32_t outBytes)
{
    // The block's first byte is the number's lowest.
    block_.ResizeBytes(inBytes); // both block sizes are multiples of 4 bytes
    std::memcpy(block_.GetDigits(), in, size_t(inBytes));
    result_.ModExp(block_, exponent, n_);
    // On decryption only the low L/2 bytes of the result are kept.
    result_.ResizeBytes(outBytes);
    std::memcpy(out, result_.GetDigits(), size_t(outBytes));
}

void MRSAStream::EncryptBlock(const uint8_t* plain, uint8_t* cipher)
{
    Transform(plain, keySize_ / 2, e_, cipher, keySize_);
}

void MRSAStream::DecryptBlock(const uint8_t* cipher, uint8_t* plain)
{
    Transform(cipher, keySize_, d_, plain, keySize_ / 2);
}
