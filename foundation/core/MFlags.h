#pragma once

#include "foundation/core/MStandardErrors.h"

#include <cstdint>

// One byte of bits whose meaning each user defines.
class MByteFlags {
public:
    MByteFlags() = default;
    explicit MByteFlags(uint8_t bits) : bits_(bits) {}

    // ORs the mask in (on) or clears its bits (off).
    void Set(uint8_t mask, bool on) { bits_ = on ? uint8_t(bits_ | mask) : uint8_t(bits_ & ~mask); }
    bool HasAll(uint8_t mask) const { return (bits_ & mask) == mask; }
    uint8_t GetMasked(uint8_t mask) const { return bits_ & mask; }
    // Replaces bits 0 and 1 with bits 0 and 1 of value.
    void SetTwoBitField(uint8_t value) { bits_ = uint8_t((bits_ & ~3u) | (value & 3u)); }
    uint8_t GetByte() const { return bits_; }

private:
    uint8_t bits_ = 0;
};

// N flags (16 or 32) in N / 8 bytes; flag i is bit i % 8 of byte i / 8.
template <int N>
class MFlagManager {
    static_assert(N % 8 == 0 && N > 0);

public:
    bool GetFlag(int i) const
    {
        CheckIndex(i);
        return (bytes_[i / 8] >> (i % 8)) & 1;
    }
    // Returns true when the flag changed.
    bool SetFlag(int i, bool on)
    {
        if (GetFlag(i) == on)
            return false;
        bytes_[i / 8] ^= uint8_t(1u << (i % 8));
        return true;
    }
    // All bits of a 16-bit mask over flags 0..15 are set.
    bool HasAll(uint16_t mask) const
    {
        const uint16_t low = uint16_t(bytes_[0] | (bytes_[1] << 8));
        return (low & mask) == mask;
    }

private:
    static void CheckIndex(int i)
    {
        // A flag outside the set would read or write another object's bytes.
        if (i < 0 || i >= N)
            MThrowIndexOutOfRange();
    }

    uint8_t bytes_[N / 8] = {};
};
