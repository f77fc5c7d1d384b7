#pragma once

#include <cmath>

// The per-sample work of the envelope items: polynomials in x with their
// coefficients highest power first, and the quadratic Bezier curve solved for
// t. Each value is summed power by power (x·b + e + x²·a for a quadratic), so
// an item's GetValue and its fill kernel give the same bits.

// The solver of a quadratic Bezier curve for t: t = Offset + sqrt(max(0, Ax·x
// + Radicand))·InverseAx.
struct MBezierSolver {
    double Offset = 0; // (X0 - X1) / ax
    double Radicand = 0; // X1² - X0·X2
    double Ax = 0; // X0 - 2 X1 + X2
    double InverseAx = 0;
};

inline double MEvaluateQuadratic(const double* c, double x) { return x * c[1] + c[2] + x * x * c[0]; }
inline double MEvaluateCubic(const double* c, double x)
{
    const double x2 = x * x;
    return x * c[2] + c[3] + x2 * c[1] + x2 * x * c[0];
}
inline double MEvaluateFourthOrder(const double* c, double x)
{
    const double x2 = x * x;
    return x * c[3] + c[4] + x2 * c[2] + x2 * x * c[1] + x2 * x2 * c[0];
}
// y holds the quadratic in t.
inline double MEvaluateBezier(const double* y, const MBezierSolver& s, double x)
{
    const double radicand = s.Ax * x + s.Radicand;
    const double t = std::sqrt(radicand > 0 ? radicand : 0) * s.InverseAx + s.Offset;
    return MEvaluateQuadratic(y, t);
}

// dst[k] = value(x); x += dx, for k = 0 .. n - 1; float output rounds each
// value. n <= 0 writes nothing.
template <typename T, typename Value>
void MEnvelopeFillEach(T* dst, double x, double dx, int n, Value value)
{
    for (int k = 0; k < n; ++k) {
        dst[k] = T(value(x));
        x += dx;
    }
}

// The fill kernels of the SSE items: sample k is the curve at x + k·dx, two
// samples per SSE2 operation; with the SSE2 flag clear a scalar loop gives the
// same bits.
void MEnvelopeFillQuadratic(const double* c, double* dst, double x, double dx, int n);
void MEnvelopeFillQuadratic(const double* c, float* dst, double x, double dx, int n);
void MEnvelopeFillCubic(const double* c, double* dst, double x, double dx, int n);
void MEnvelopeFillCubic(const double* c, float* dst, double x, double dx, int n);
void MEnvelopeFillFourthOrder(const double* c, double* dst, double x, double dx, int n);
void MEnvelopeFillFourthOrder(const double* c, float* dst, double x, double dx, int n);
void MEnvelopeFillBezier(const double* y, const MBezierSolver& s, double* dst, double x, double dx, int n);
void MEnvelopeFillBezier(const double* y, const MBezierSolver& s, float* dst, double x, double dx, int n);
