#pragma once

#include <cstdint>
#include <vector>

class MStream;

// A non-negative multi-precision integer: 32-bit digits, least significant
// first. Digits above the length do not count, and high zero digits never
// change a value, so numbers of different lengths compare by value. Results
// take the operands' sizes; scratch space is sized from the operands, so there
// is no largest operand. A division by zero throws "Division by zero." (code 2).
class MBigInteger {
public:
    MBigInteger() = default;

    uint32_t* GetDigits() { return digits_.data(); }
    const uint32_t* GetDigits() const { return digits_.data(); }
    int32_t GetLength() const { return length_; }
    int32_t GetCapacity() const { return int32_t(digits_.size()); }

    // n digits, all of them in use.
    void Allocate(int32_t n);
    void AllocateBytes(int32_t bytes) { Allocate((bytes + 3) / 4); }
    // Sets the length, keeping the digits below it and zero-filling new ones.
    void Resize(int32_t n);
    void ResizeBytes(int32_t bytes) { Resize((bytes + 3) / 4); }
    void Free();

    // 1, 0 or -1 by value.
    static int Compare(const MBigInteger& a, const MBigInteger& b);
    static int CompareWithDigit(const MBigInteger& a, uint32_t digit);

    // At least one digit; the value 65537.
    void SetTo65537();
    // length digits, each a little-endian 32-bit word.
    void ReadFrom(MStream& stream);
    void WriteTo(MStream& stream) const;
    // Every digit from the system's random source (key material).
    void Randomize();

    // this = a + 2, over a's length plus a carry digit when there is one.
    void AddTwo(const MBigInteger& a);
    // this = a - 1 over a's length.
    void SubtractOne(const MBigInteger& a);
    // this = a * b over twice the longer operand's length.
    void Multiply(const MBigInteger& a, const MBigInteger& b);
    // this = a / b over a's length, remainder = a mod b over b's length.
    void Divide(const MBigInteger& a, const MBigInteger& b, MBigInteger& remainder);
    // this = a mod m over m's length.
    void Modulo(const MBigInteger& a, const MBigInteger& m);
    // this = x to the power e, mod m, over m's length; e = 0 gives 1 mod m.
    void ModExp(const MBigInteger& x, const MBigInteger& e, const MBigInteger& m);
    // this = the inverse of a mod m over m's length (meaningless unless a and m are coprime).
    void ModInverse(const MBigInteger& a, const MBigInteger& m);

    // Trial division by the odd primes 3 to 107 (which are therefore rejected),
    // then the given number of Rabin-Miller rounds.
    bool IsProbablePrime(int32_t rounds) const;
    // A random probable prime of the current length with the two highest bits set;
    // throws "Big integer object has not been initialized." without digits.
    void GeneratePrime(int32_t rounds);

private:
    std::vector<uint32_t> digits_; // its size is the capacity
    int32_t length_ = 0;
};
