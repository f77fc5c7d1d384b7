#pragma once

#include <cstdint>

// The framework's pseudo-random generator: one 32-bit state word, stepped as
// x = x * 214013 + 2531011, so a seed always gives the same sequence.
class MRandom {
public:
    explicit MRandom(uint32_t seed = 0) : state_(seed) {}

    void Seed(uint32_t seed) { state_ = seed; }
    uint32_t GetState() const { return state_; }

    // 0 .. 32767.
    uint32_t Next15Bits();
    // 0 .. n - 1; n is at least 1 (0 for a smaller n).
    int32_t Index(int32_t n);
    // 0 .. 1 inclusive.
    double Unit();
    // -0.99994 .. 1.
    double Bipolar();
    double Power(double p);
    double PowerBipolar(double p);
    // 0.0 when p is below a unit draw, otherwise a second unit draw.
    double OrZero(double p);
    uint32_t Bit() { return Next15Bits() & 1; }

    // The program's generator, seeded with the millisecond clock when first used.
    static MRandom& GetGlobal();

private:
    uint32_t Step() { return state_ = state_ * 214013u + 2531011u; }

    uint32_t state_;
};

// The helpers of the global generator.
int32_t MRandomIndex(int32_t n);
double MRandomUnit();
double MRandomBipolar();
double MRandomPower(double p);
double MRandomPowerBipolar(double p);
double MRandomOrZero(double p);
uint32_t MRandomBit();

// A 64-bit generator: the same step on a 64-bit state.
class MRandom64 {
public:
    // Seeded from the current local date and time.
    MRandom64();
    explicit MRandom64(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t Next();
    // 0 .. 1.
    double NextUnit();
    // -1 .. 1.
    double NextBipolar();

    static MRandom64& GetGlobal();

private:
    uint64_t x_ = 0;
    uint64_t b_ = 0; // the seed product
};
