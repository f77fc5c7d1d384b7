#include "audio/envelope/MEnvelopeKernels.h"

#include <array>

namespace {

// The coefficients copied into locals: dst may not alias them, so they stay
// in registers for the whole loop.
template <size_t N>
std::array<double, N> Local(const double* c)
{
    std::array<double, N> a;
    for (size_t i = 0; i < N; ++i)
        a[i] = c[i];
    return a;
}

template <typename T>
void FillQuadratic(const double* c, T* dst, double x, double dx, int n)
{
    const auto a = Local<3>(c);
    MEnvelopeFillEach(dst, x, dx, n, [&a](double v) { return MEvaluateQuadratic(a.data(), v); });
}

template <typename T>
void FillCubic(const double* c, T* dst, double x, double dx, int n)
{
    const auto a = Local<4>(c);
    MEnvelopeFillEach(dst, x, dx, n, [&a](double v) { return MEvaluateCubic(a.data(), v); });
}

template <typename T>
void FillFourthOrder(const double* c, T* dst, double x, double dx, int n)
{
    const auto a = Local<5>(c);
    MEnvelopeFillEach(dst, x, dx, n, [&a](double v) { return MEvaluateFourthOrder(a.data(), v); });
}

template <typename T>
void FillBezier(const double* y, const MBezierSolver& s, T* dst, double x, double dx, int n)
{
    const auto a = Local<3>(y);
    const MBezierSolver solver = s;
    MEnvelopeFillEach(dst, x, dx, n,
                      [&a, &solver](double v) { return MEvaluateBezier(a.data(), solver, v); });
}

} // namespace

void MEnvelopeFillQuadratic(const double* c, double* dst, double x, double dx, int n)
{
    FillQuadratic(c, dst, x, dx, n);
}
void MEnvelopeFillQuadratic(const double* c, float* dst, double x, double dx, int n)
{
    FillQuadratic(c, dst, x, dx, n);
}
void MEnvelopeFillCubic(const double* c, double* dst, double x, double dx, int n)
{
    FillCubic(c, dst, x, dx, n);
}
void MEnvelopeFillCubic(const double* c, float* dst, double x, double dx, int n)
{
    FillCubic(c, dst, x, dx, n);
}
void MEnvelopeFillFourthOrder(const double* c, double* dst, double x, double dx, int n)
{
    FillFourthOrder(c, dst, x, dx, n);
}
void MEnvelopeFillFourthOrder(const double* c, float* dst, double x, double dx, int n)
{
    FillFourthOrder(c, dst, x, dx, n);
}
void MEnvelopeFillBezier(const double* y, const MBezierSolver& s, double* dst, double x, double dx, int n)
{
    FillBezier(y, s, dst, x, dx, n);
}
void MEnvelopeFillBezier(const double* y, const MBezierSolver& s, float* dst, double x, double dx, int n)
{
    FillBezier(y, s, dst, x, dx, n);
}
