#pragma once

#include <cmath>

// Tiny numeric helpers used on every string, list and drawing operation.

inline int MMin(int a, int b) { return a < b ? a : b; }

template <typename T>
inline T MMax(T a, T b)
{
    return a > b ? a : b;
}

// Negated as unsigned, so the smallest int stays itself instead of overflowing.
inline int MAbs(int a) { return a < 0 ? int(0u - unsigned(a)) : a; }
inline float MAbs(float a) { return std::fabs(a); }
inline double MAbs(double a) { return std::fabs(a); }

// a clamped into [low, high]; when low > high the result is low.
template <typename T>
inline T MMaxOfMin(T a, T low, T high)
{
    const T upper = a < high ? a : high;
    return low > upper ? low : upper;
}

template <typename T>
inline void MSwap(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

inline double MSqr(double x) { return x * x; }

// The absolute tolerance of every floating-point comparison of the system.
inline constexpr double MEqualityTolerance = 1e-20;

inline bool MIsEqual(int a, int b) { return a == b; }
inline bool MIsEqual(bool a, bool b) { return (a != 0) == (b != 0); }
inline bool MIsEqual(double a, double b) { return std::fabs(a - b) < MEqualityTolerance; }
inline bool MIsEqual(float a, float b) { return MIsEqual(double(a), double(b)); }
