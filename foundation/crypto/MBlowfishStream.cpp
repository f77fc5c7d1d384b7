/*
 * Blowfish block transforms for the crypto stream. Each key service fills the 56-byte key_
 * (random, read from a stream, from text or from raw bytes) and then runs ScheduleKey, which
 * rebuilds p_ and s_ from the initial tables. EncryptBlock and DecryptBlock, driven by the base's
 * chaining, split 8 bytes into two little-endian halves and run the 16 rounds over those tables.
 */
#include "foundation/crypto/MBlowfishStream.h"

#include "foundation/crypto/MKeyMaterial.h"
#include "foundation/streams/MMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace {

#include "foundation/crypto/MBlowfishTables.inc"

// Byte 0 is the lowest here, unlike the key words in ScheduleKey, which are assembled high byte
// first.
uint32_t LoadLittleEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void StoreLittleEndian(uint32_t value, uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

} // namespace

MBlowfishStream::MBlowfishStream(MStream& inner) : MCryptoStream(inner)
{
    // The processor does the chaining, so this class only supplies single-block transforms of 8
    // bytes.
    SetProcessor(std::make_unique<CBCBlockModification>());
    SetBlockSizes(8, 8);
}

MBlowfishStream::~MBlowfishStream()
{
    // Nothing secret is meant to live here, but the key need not outlive the stream either.
    std::memset(key_, 0, sizeof key_);
}

void MBlowfishStream::GenerateKeys(int32_t)
{
    MFillKeyMaterial(key_, KeySize);
    ScheduleKey();
}

void MBlowfishStream::RetrieveKey(MStream& target, int32_t) { target.Write(key_, KeySize); }

void MBlowfishStream::SetKey(MStream& source, int32_t)
{
    source.ReadExact(key_, KeySize);
    ScheduleKey();
}

void MBlowfishStream::SetKeyAsText(const MString& text, int32_t)
{
    std::memset(key_, 0, sizeof key_);
    const int32_t n = std::min(text.GetLength(), KeySize);
    for (int32_t i = 0; i < n; ++i)
        key_[i] = uint8_t(text.GetChar(i).Code());
    ScheduleKey();
}

void MBlowfishStream::SetKeyFromBytes(const void* bytes)
{
    // Going through a memory stream reuses SetKey's ReadExact and schedule.
    MMemoryStream source(bytes, KeySize);
    SetKey(source, 0);
}

// The published schedule; the key is used cyclically as all 56 bytes, so a
// shorter key counts as zero-padded rather than repeated.
void MBlowfishStream::ScheduleKey()
{
    // Starting from the fixed tables each time makes a new key fully replace the previous one.
    std::memcpy(p_, blowfishInitialP, sizeof p_);
    std::memcpy(s_, blowfishInitialS, sizeof s_);
    int32_t k = 0;
    // The 18 words take 72 key bytes with k wrapping at 56, so bytes 0-15 are used twice.
    for (uint32_t& word : p_) {
        uint32_t keyWord = 0;
        for (int i = 0; i < 4; ++i) {
            keyWord = keyWord << 8 | key_[k];
            k = (k + 1) % KeySize;
        }
        word ^= keyWord;
    }
    // The block starts at zero and each encryption's output is stored and fed to the next: 9 times
    // for P and 4 × 128 = 512 times for S, each using the entries replaced before it.
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptHalves(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (auto& box : s_) {
        for (int i = 0; i < 256; i += 2) {
            EncryptHalves(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

uint32_t MBlowfishStream::F(uint32_t x) const
{
    // The bytes of x, highest first, index the four boxes; additions wrap modulo 2^32.
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void MBlowfishStream::EncryptHalves(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // Each pass does two rounds, eight passes in all; P[16] and P[17] then whiten the swapped
    // halves.
    for (int i = 0; i < 16; i += 2) {
        l ^= p_[i];
        r ^= F(l);
        r ^= p_[i + 1];
        l ^= F(r);
    }
    left = r ^ p_[17];
    right = l ^ p_[16];
}

void MBlowfishStream::DecryptHalves(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // P is used from 17 down to 0, which undoes EncryptHalves.
    for (int i = 17; i > 1; i -= 2) {
        l ^= p_[i];
        r ^= F(l);
        r ^= p_[i - 1];
        l ^= F(r);
    }
    left = r ^ p_[0];
    right = l ^ p_[1];
}

void MBlowfishStream::EncryptBlock(const uint8_t* plain, uint8_t* cipher)
{
    uint32_t left = LoadLittleEndian(plain), right = LoadLittleEndian(plain + 4);
    EncryptHalves(left, right);
    StoreLittleEndian(left, cipher);
    StoreLittleEndian(right, cipher + 4);
}

void MBlowfishStream::DecryptBlock(const uint8_t* cipher, uint8_t* plain)
{
    uint32_t left = LoadLittleEndian(cipher), right = LoadLittleEndian(cipher + 4);
    DecryptHalves(left, right);
    StoreLittleEndian(left, plain);
    StoreLittleEndian(right, plain + 4);
}
