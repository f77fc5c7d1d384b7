/*
 * Computes RIPEMD-160 over the blocks the base hash stream hands to ProcessBlock. Each 64-byte
 * block is decoded into sixteen words and compressed into the five-word state by two lines of 80
 * steps each, which are then folded back into the state. The step sequence is unrolled at compile
 * time through an index sequence, so every table index and word role is a constant. Finish pads
 * the waiting bytes with a marker and the bit length, compressing one or two last blocks. Reset
 * restores the starting state and the byte count.
 */
#include "foundation/streams/MRIPEMDStream.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

// Message word and rotation of each of the 80 steps, for the left and the right line.
constexpr int LeftWord[80] = {
    0, 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, //
    7, 4,  13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8, //
    3, 10, 14, 4,  9,  15, 8,  1,  2,  7, 0,  6,  13, 11, 5,  12, //
    1, 9,  11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2, //
    4, 0,  5,  9,  7,  12, 2,  10, 14, 1, 3,  8,  11, 6,  15, 13,
};
constexpr int RightWord[80] = {
    5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12, //
    6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2, //
    15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13, //
    8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14, //
    12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11,
};
constexpr int LeftShift[80] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8, //
    7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12, //
    11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5, //
    11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12, //
    9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6,
};
constexpr int RightShift[80] = {
    8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6, //
    9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11, //
    9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5, //
    15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8, //
    8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11,
};
constexpr uint32_t LeftConstant[5] = {0x00000000, 0x5a827999, 0x6ed9eba1, 0x8f1bbcdc, 0xa953fd4e};
constexpr uint32_t RightConstant[5] = {0x50a28be6, 0x5c4dd124, 0x6d703ef3, 0x7a6d76e9, 0x00000000};

// The boolean function of round r (0..4).
template <int R>
inline uint32_t Function(uint32_t x, uint32_t y, uint32_t z)
{
    // R is a compile-time constant, so each instantiation keeps only one of the five expressions.
    if constexpr (R == 0)
        return x ^ y ^ z;
    else if constexpr (R == 1)
        return z ^ (x & (y ^ z));
    else if constexpr (R == 2)
        return (x | ~y) ^ z;
    else if constexpr (R == 3)
        return y ^ (z & (x ^ y));
    else
        return x ^ (y | ~z);
}

// Step I of both lines; the roles of the five words turn by one each step,
// so step I updates word (5 - I) mod 5. The right line runs the rounds'
// functions in reverse order.
template <int I>
inline void Step(uint32_t (&l)[5], uint32_t (&r)[5], const uint32_t* x)
{
    constexpr int a = (80 - I) % 5, b = (a + 1) % 5, c = (a + 2) % 5, d = (a + 3) % 5, e = (a + 4) % 5;
    // There are sixteen steps per round, so steps 0..15 are round 0 and step 79 is round 4.
    constexpr int round = I / 16;
    l[a] = std::rotl(l[a] + Function<round>(l[b], l[c], l[d]) + x[LeftWord[I]] + LeftConstant[round],
                     LeftShift[I])
        + l[e];
    // Word c is rotated in place rather than moved; the next step reads it as its d, because a
    // shifts back by one.
    l[c] = std::rotl(l[c], 10);
    // Function<4 - round> gives round 0 of the right line the function of left round 4, and so on.
    r[a] = std::rotl(r[a] + Function<4 - round>(r[b], r[c], r[d]) + x[RightWord[I]] + RightConstant[round],
                     RightShift[I])
        + r[e];
    r[c] = std::rotl(r[c], 10);
}

// A comma fold expands into Step<0> through Step<79> in order; the order matters because each step
// reads the words earlier steps wrote.
template <size_t... I>
inline void Steps(uint32_t (&l)[5], uint32_t (&r)[5], const uint32_t* x, std::index_sequence<I...>)
{
    (Step<int(I)>(l, r, x), ...);
}

} // namespace

MRIPEMDStream::MRIPEMDStream()
{
    // Inside the constructor this call resolves to this class's Reset, not to any further
    // override.
    Reset();
    InitBlock();
}

void MRIPEMDStream::Reset()
{
    MHashStream::Reset();
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    state_[4] = 0xc3d2e1f0;
    length_ = 0;
}

void MRIPEMDStream::Compress(const uint32_t* words)
{
    // Both lines start from the same state and do not read each other's words until the final
    // combination.
    uint32_t l[5] = {state_[0], state_[1], state_[2], state_[3], state_[4]};
    uint32_t r[5] = {state_[0], state_[1], state_[2], state_[3], state_[4]};
    Steps(l, r, words, std::make_index_sequence<80>());
    // t holds the new first word because state_[0] is still read by the last line. Each new word
    // adds one old word to one word from each line, at different offsets.
    const uint32_t t = state_[1] + l[2] + r[3];
    state_[1] = state_[2] + l[3] + r[4];
    state_[2] = state_[3] + l[4] + r[0];
    state_[3] = state_[4] + l[0] + r[1];
    state_[4] = state_[0] + l[1] + r[2];
    state_[0] = t;
}

void MRIPEMDStream::ProcessBlock(const uint8_t* block)
{
    uint32_t words[16];
    DecodeWords(block, words);
    Compress(words);
    // length_ counts only whole blocks; Finish adds the bytes still waiting.
    length_ += BlockSize;
}

void MRIPEMDStream::Finish()
{
    const int32_t fill = GetFill();
    // For example, after a 100-byte message, length_ is 64 from one processed block and fill is
    // 36, giving 100.
    const uint64_t length = length_ + uint64_t(fill);
    uint8_t last[BlockSize] = {};
    std::memcpy(last, GetWaitingBytes(), size_t(fill));
    // The zeroed array supplies the rest of the padding after the marker.
    last[fill] = 0x80; // the marker bit right after the message
    uint32_t words[16];
    DecodeWords(last, words);
    // With fill 55, the marker sits in byte 55 (word 13) and the length still fits. With fill 60,
    // the marker lands in word 15, so this block is compressed as it is and the length goes into
    // an all-zero block.
    if (fill > 55) { // no room left for the length: it goes into a block of its own
        Compress(words);
        std::memset(words, 0, sizeof words);
    }
    // The bit count is split into two words: length << 3 keeps the low 32 bits of bytes times 8,
    // and length >> 29 gives the high bits. For 100 bytes that is 800 and 0.
    words[14] = uint32_t(length << 3);
    words[15] = uint32_t(length >> 29);
    Compress(words);
    // length_ now holds the whole message's byte count, and the waiting bytes are cleared so they
    // are not hashed again.
    length_ = length;
    ClearFill();
}
