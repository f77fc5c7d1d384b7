#include "audio/envelope/MEnvelopeKernels.h"

#include "foundation/core/MNumeric.h"

#include <emmintrin.h>

#include <cstddef>

namespace {

__m128d Add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
__m128d Mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }

// Each curve evaluates one x (the scalar path and the tail of a fill) or two
// (the SSE2 path) power by power in the order of the MEvaluate functions, so
// both paths give the plain items' bits for the same x. The coefficients are
// copied in: dst may not alias them, so they stay in registers for the loop.
template <size_t N>
struct Coefficients {
    double c[N];
    __m128d v[N];
    explicit Coefficients(const double* k)
    {
        for (size_t i = 0; i < N; ++i) {
            c[i] = k[i];
            v[i] = _mm_set1_pd(k[i]);
        }
    }
};

struct Quadratic : Coefficients<3> {
    using Coefficients::Coefficients;
    double operator()(double x) const { return MEvaluateQuadratic(c, x); }
    __m128d operator()(__m128d x) const { return Add(Add(Mul(x, v[1]), v[2]), Mul(Mul(x, x), v[0])); }
};

struct Cubic : Coefficients<4> {
    using Coefficients::Coefficients;
    double operator()(double x) const { return MEvaluateCubic(c, x); }
    __m128d operator()(__m128d x) const
    {
        const __m128d x2 = Mul(x, x);
        return Add(Add(Add(Mul(x, v[2]), v[3]), Mul(x2, v[1])), Mul(Mul(x2, x), v[0]));
    }
};

struct FourthOrder : Coefficients<5> {
    using Coefficients::Coefficients;
    double operator()(double x) const { return MEvaluateFourthOrder(c, x); }
    __m128d operator()(__m128d x) const
    {
        const __m128d x2 = Mul(x, x);
        const __m128d sum = Add(Add(Mul(x, v[3]), v[4]), Mul(x2, v[2]));
        return Add(Add(sum, Mul(Mul(x2, x), v[1])), Mul(Mul(x2, x2), v[0]));
    }
};

struct Bezier {
    Quadratic y;
    MBezierSolver s;
    __m128d ax, radicand, inverseAx, offset;
    Bezier(const double* c, const MBezierSolver& solver)
        : y(c),
          s(solver),
          ax(_mm_set1_pd(s.Ax)),
          radicand(_mm_set1_pd(s.Radicand)),
          inverseAx(_mm_set1_pd(s.InverseAx)),
          offset(_mm_set1_pd(s.Offset))
    {
    }
    double operator()(double x) const { return MEvaluateBezier(y.c, s, x); }
    // max(r, 0) is r > 0 ? r : 0, as in the scalar form.
    __m128d operator()(__m128d x) const
    {
        const __m128d root = _mm_sqrt_pd(_mm_max_pd(Add(Mul(ax, x), radicand), _mm_setzero_pd()));
        return y(Add(Mul(root, inverseAx), offset));
    }
};

// Four samples from two pairs of values.
void Store(double* dst, __m128d low, __m128d high)
{
    _mm_storeu_pd(dst, low);
    _mm_storeu_pd(dst + 2, high);
}
void Store(float* dst, __m128d low, __m128d high)
{
    _mm_storeu_ps(dst, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
}

// Sample k is the curve at x + k·dx: no sample waits for the x of the one
// before, and both paths see the same x. Blocks of four with SSE2, then one by
// one.
template <typename T, typename Curve>
void Fill(const Curve& curve, T* dst, double x, double dx, int n)
{
    int k = 0;
    if (MHasSSE2()) {
        const __m128d start = _mm_set1_pd(x), step = _mm_set1_pd(dx), four = _mm_set1_pd(4);
        __m128d low = _mm_setr_pd(0, 1), high = _mm_setr_pd(2, 3); // k, exact in a double
        for (; n - k >= 4; k += 4) {
            Store(dst + k, curve(Add(start, Mul(low, step))), curve(Add(start, Mul(high, step))));
            low = Add(low, four);
            high = Add(high, four);
        }
    }
    for (; k < n; ++k)
        dst[k] = T(curve(x + double(k) * dx));
}

} // namespace

void MEnvelopeFillQuadratic(const double* c, double* dst, double x, double dx, int n)
{
    Fill(Quadratic(c), dst, x, dx, n);
}
void MEnvelopeFillQuadratic(const double* c, float* dst, double x, double dx, int n)
{
    Fill(Quadratic(c), dst, x, dx, n);
}
void MEnvelopeFillCubic(const double* c, double* dst, double x, double dx, int n)
{
    Fill(Cubic(c), dst, x, dx, n);
}
void MEnvelopeFillCubic(const double* c, float* dst, double x, double dx, int n)
{
    Fill(Cubic(c), dst, x, dx, n);
}
void MEnvelopeFillFourthOrder(const double* c, double* dst, double x, double dx, int n)
{
    Fill(FourthOrder(c), dst, x, dx, n);
}
void MEnvelopeFillFourthOrder(const double* c, float* dst, double x, double dx, int n)
{
    Fill(FourthOrder(c), dst, x, dx, n);
}
void MEnvelopeFillBezier(const double* y, const MBezierSolver& s, double* dst, double x, double dx, int n)
{
    Fill(Bezier(y, s), dst, x, dx, n);
}
void MEnvelopeFillBezier(const double* y, const MBezierSolver& s, float* dst, double x, double dx, int n)
{
    Fill(Bezier(y, s), dst, x, dx, n);
}
