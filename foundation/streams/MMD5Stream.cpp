/*
 * Computes MD5 over everything written. Write collects bytes into 64-byte blocks and keeps a
 * running bit count. Transform mixes each block into the four chaining words through 64 steps that
 * are unrolled at compile time. Finish pads the message and appends the bit length, leaving the
 * digest in state_ for WriteDigest. The constructor calls Reset, and Reset must be called again
 * before hashing a new message.
 */
#include "foundation/streams/MMD5Stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// The constant added in each of the 64 steps, indexed by step.
constexpr uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts: the row is the round (step / 16), the column is the step's place within a
// group of four.
constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word that step i of the 64 reads.
constexpr int WordOf(int i)
{
    // Example: step 20 is in the second round and reads word (5 * 20 + 1) % 16 = 5.
    switch (i / 16) {
    case 0:
        return i;
    case 1:
        return (5 * i + 1) % 16;
    case 2:
        return (3 * i + 5) % 16;
    default:
        return (7 * i) % 16;
    }
}

// One step; the roles of the four chaining words turn by one each step, so
// step I updates word (4 - I) mod 4.
template <int I>
inline void Step(uint32_t (&v)[4], const uint32_t* x)
{
    // For step 1, a = 63 % 4 = 3, so word 3 is updated, with b = 0, c = 1 and d = 2.
    constexpr int a = (64 - I) % 4, b = (a + 1) % 4, c = (a + 2) % 4, d = (a + 3) % 4;
    uint32_t f;
    if constexpr (I < 16)
        f = v[d] ^ (v[b] & (v[c] ^ v[d]));
    else if constexpr (I < 32)
        f = v[c] ^ (v[d] & (v[b] ^ v[c]));
    else if constexpr (I < 48)
        f = v[b] ^ v[c] ^ v[d];
    else
        f = v[c] ^ (v[b] | ~v[d]);
    // The new value lands in the slot named a, which the next step treats as its b.
    v[a] = v[b] + std::rotl(v[a] + f + Sines[I] + x[WordOf(I)], Shifts[I / 16][I % 4]);
}

// Expands the 64 steps so that every Step gets its index as a compile-time constant; the comma
// fold runs them in order 0 to 63.
template <size_t... I>
inline void Steps(uint32_t (&v)[4], const uint32_t* x, std::index_sequence<I...>)
{
    (Step<int(I)>(v, x), ...);
}

} // namespace

void MMD5Stream::Reset()
{
    bitCount_ = 0;
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
}

void MMD5Stream::Transform(const uint8_t* block)
{
    uint32_t x[16];
    DecodeWords(block, x);
    uint32_t v[4] = {state_[0], state_[1], state_[2], state_[3]};
    // The steps work on a copy; adding the copy back into state_ chains each block onto the result
    // of the previous ones.
    Steps(v, x, std::make_index_sequence<64>());
    for (int i = 0; i < 4; ++i)
        state_[i] += v[i];
}

// Whole 64-byte blocks of the input are transformed where they lie; only the
// bytes around them pass through the message block.
void MMD5Stream::Write(const void* bytes, int32_t count)
{
    if (count <= 0)
        return;
    auto p = static_cast<const uint8_t*>(bytes);
    size_t n = size_t(count);
    // The number of bytes already waiting in block_, taken from the bit count before this write
    // adds to it.
    const size_t index = size_t(bitCount_ >> 3) % BlockSize;
    bitCount_ += uint64_t(n) << 3;
    if (index > 0) {
        const size_t take = std::min(n, size_t(BlockSize) - index);
        std::memcpy(block_ + index, p, take);
        if (index + take < size_t(BlockSize))
            return;
        Transform(block_);
        p += take;
        n -= take;
    }
    for (; n >= size_t(BlockSize); p += BlockSize, n -= size_t(BlockSize))
        Transform(p);
    std::memcpy(block_, p, n);
}

void MMD5Stream::Finish()
{
    // The bit count is taken first because the padding written below adds to it.
    const uint64_t bits = bitCount_;
    const size_t index = size_t(bits >> 3) % BlockSize;
    static const uint8_t padding[BlockSize] = {0x80};
    // Pads so that 56 bytes of the last block are used before the 8-byte length: index 10 writes
    // 46 bytes, while index 60 writes 60 bytes, which spill into a new block.
    Write(padding, int32_t(index < 56 ? 56 - index : 120 - index));
    uint8_t length[8];
    // The length goes out lowest byte first.
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bits >> (8 * i));
    Write(length, 8);
}

MString MMD5Hex(const void* bytes, int32_t count)
{
    MMD5Stream md5;
    md5.Write(bytes, count);
    md5.Finish();
    return md5.GetDigestHex();
}

MString MMD5HexOfText(const MString& text)
{
    const MCHARBuffer bytes = text.ToCHARBuffer(false);
    return MMD5Hex(bytes.GetData(), bytes.GetSize());
}
