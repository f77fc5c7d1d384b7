/*
 * Implements the 32- and 64-bit generators and the free functions that draw from MRandom's global
 * instance; each draw advances the state once, except OrZero, which may draw twice.
 */
#include "foundation/system/MRandom.h"

#include "foundation/system/MDateTime.h"
#include "platform/Clock.h"

#include <cmath>

uint32_t MRandom::Next15Bits() { return (Step() >> 16) & 0x7FFF; }

int32_t MRandom::Index(int32_t n)
{
    // The high 16 bits are reduced with %; the state steps even when n is below 1.
    const uint32_t bits = (Step() >> 16) & 0xFFFF;
    return n >= 1 ? int32_t(bits % uint32_t(n)) : 0;
}

double MRandom::Unit() { return Next15Bits() * (1.0 / 32767.0); }

// Example: 0 gives -16383/16384, about -0.99994; 32767 gives exactly 1.
double MRandom::Bipolar() { return (int32_t(Next15Bits()) - 16383) * (1.0 / 16384.0); }

double MRandom::Power(double p) { return std::pow(Unit(), p); }

double MRandom::PowerBipolar(double p) { return 2.0 * std::pow(Unit(), p) - 1.0; }

double MRandom::OrZero(double p)
{
    const double u = Unit();
    // Example: p = 0.3 with u = 0.5 gives 0.0; a p of 1 or more never takes this branch.
    if (p < u)
        return 0.0;
    return Unit();
}

MRandom& MRandom::GetGlobal()
{
    // A function-local static, so the clock is read once, on the first call.
    static MRandom global(platform::Milliseconds32());
    return global;
}

int32_t MRandomIndex(int32_t n) { return MRandom::GetGlobal().Index(n); }
double MRandomUnit() { return MRandom::GetGlobal().Unit(); }
double MRandomBipolar() { return MRandom::GetGlobal().Bipolar(); }
double MRandomPower(double p) { return MRandom::GetGlobal().Power(p); }
double MRandomPowerBipolar(double p) { return MRandom::GetGlobal().PowerBipolar(p); }
double MRandomOrZero(double p) { return MRandom::GetGlobal().OrZero(p); }
uint32_t MRandomBit() { return MRandom::GetGlobal().Bit(); }

MRandom64::MRandom64() { Seed(uint64_t(MDateTime::Now().ToMicroseconds())); }

void MRandom64::Seed(uint64_t seed)
{
    b_ = seed * 0xABCDEF12u;
    x_ = (seed + 1) * b_;
}

uint64_t MRandom64::Next() { return x_ = x_ * 214013u + 2531011u; }

double MRandom64::NextUnit() { return double(Next()) * 0x1p-64; }

double MRandom64::NextBipolar() { return double(Next()) * 0x1p-63 - 1.0; }

MRandom64& MRandom64::GetGlobal()
{
    static MRandom64 global;
    return global;
}
