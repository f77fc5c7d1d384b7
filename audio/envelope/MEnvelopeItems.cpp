/*
 * Implements the segment kinds of MEnvelopeComputer. Each item derives its coefficients from its
 * two end points and a curvature c, sets End to the right point's x, and answers GetValue,
 * one-sided slopes and Fill for a run of evenly spaced samples. Polynomial kinds rewrite their
 * shape, written in a normalised or shifted variable, as coefficients in x through Compose, so
 * evaluation takes x directly. Stairs and pulses fill through FillByRuns, which writes runs of one
 * value. The SSE kinds hand their coefficients to the vector fill routines.
 */
#include "audio/envelope/MEnvelopeItems.h"

#include "audio/math/MVectorMath.h"
#include "foundation/core/MNumeric.h"

#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

using Item = MEnvelopeComputer::Item;

namespace {

// The step of the base item's one-sided difference quotients.
constexpr double DerivativeStep = 1e-10;

// Writes the polynomial p(alpha x + beta) into out; both highest power first.
template <size_t N>
void Compose(const double (&p)[N], double alpha, double beta, double (&out)[N])
{
    // Horner's scheme over polynomials: each pass multiplies the partial result by (alpha x +
    // beta) and adds the next coefficient, so the degree stays N − 1. E.g. p {1, 0}, alpha 2, beta
    // 3 end with low {3, 2} and out {2, 3}, that is 2x + 3.
    double low[N] = {}; // lowest power first
    for (size_t k = 0; k < N; ++k) {
        // j runs downward so that low[j − 1] still holds the previous pass's value.
        for (size_t j = N - 1; j > 0; --j)
            low[j] = low[j - 1] * alpha + low[j] * beta;
        low[0] = low[0] * beta + p[k];
    }
    for (size_t j = 0; j < N; ++j)
        out[j] = low[N - 1 - j];
}

void FourthOrderCoefficients(const MPointDouble& p1, const MPointDouble& p2, double c, double (&out)[5])
{
    const double dy = p2.y - p1.y;
    const double inverseWidth = 1 / (p2.x - p1.x);
    // dy·g(u) + y1, highest power of u first.
    double g[5] = {dy * c, 0, 0, dy * (1 - c), p1.y};
    // For c ≤ 0, g becomes −c + c(1 − u)⁴ + (1 + c)u, which is 1 − f(1 − u) for the c ≥ 0 shape f
    // with −c: the same curve turned about the segment's middle. Both forms give u at c 0.
    if (c <= 0) {
        g[1] = dy * -4 * c;
        g[2] = dy * 6 * c;
        g[3] = dy * (1 - 3 * c);
    }
    // alpha 1/width and beta −x1/width substitute u = (x − x1)/width.
    Compose(g, inverseWidth, -p1.x * inverseWidth, out);
}

void CubicCoefficients(const MPointDouble& p1, const MPointDouble& p2, double m1, double m2, double (&out)[4])
{
    const double d = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    // Hermite cubic in t = x − x1 with value y1 and slope m1 at t 0, and y2 and m2 at t d. E.g.
    // (0, 0) to (1, 1) with m1 = m2 = 0 gives b 3, a −2: −2t³ + 3t².
    const double b = (3 * dy - (2 * m1 + m2) * d) / (d * d);
    const double a = (dy - b * d * d - m1 * d) / (d * d * d);
    Compose({a, b, m1, p1.y}, 1, -p1.x, out);
}

// Start and end of a periodic kind by the direction of c.
std::pair<double, double> Direction(const MPointDouble& p1, const MPointDouble& p2, double c)
{
    // Below −tolerance c reverses the shape: it starts at p2.y and ends at p1.y.
    return c >= -MEqualityTolerance ? std::pair {p1.y, p2.y} : std::pair {p2.y, p1.y};
}

template <typename T>
void SetRun(T* dst, int n, double value)
{
    const T v = T(value);
    if constexpr (sizeof(T) == 4)
        MVectorSet32(dst, n, v);
    else
        MVectorSet64(dst, n, v);
}

// The x where step (or half period) k ends to the right. Steps are numbered
// trunc((x - x1) / width), so step 0 reaches from x1 - width to x1 + width
// and a step k < 0, before x1, ends at x1 + k·width.
double EndOfStep(double k, double x1, double width) { return x1 + (k < 0 ? k : k + 1) * width; }

// Runs of one value: level(x) gives the value at x and the x where it
// changes next; RunAt gives that value and the length of its run, which ends
// at the last sample not beyond that x, so a sample exactly on it keeps the
// earlier value. The length is computed in double and clamped to 1 .. samples
// left, so that no x, dx or width leaves the int range; with dx <= 0 the run
// takes every sample left.
template <typename Level>
std::pair<double, int> RunAt(double x, double dx, int n, Level level)
{
    const auto [value, next] = level(x);
    int run = n;
    if (dx > 0) {
        // E.g. x 0, next 1, dx 0.25 give trunc(4) + 1 = 5 samples, the last at 1 itself. The
        // minimum of 1 keeps FillByRuns moving when x has already passed next.
        const double length = std::trunc((next - x) / dx) + 1;
        if (length < n)
            run = length >= 1 ? int(length) : 1;
    }
    return {value, run};
}

// Each run is written after the next one is worked out, so that the
// processor overlaps the next division with the stores.
template <typename T, typename Level>
void FillByRuns(T* dst, double x, double dx, int n, Level level)
{
    // Nothing is written for an empty or negative count.
    if (n <= 0)
        return;
    auto [value, run] = RunAt(x, dx, n, level);
    for (;;) {
        const double current = value;
        const int count = run;
        n -= count;
        x += count * dx;
        if (n > 0)
            std::tie(value, run) = RunAt(x, dx, n, level);
        SetRun(dst, count, current);
        if (n <= 0)
            return;
        dst += count;
    }
}

} // namespace

// E.g. c 0.25 gives 4 and c 0.5 gives 16; c 0 gives 1 through MMax.
int MEnvelopeComputer::GetStepCount(double c) { return MMax(1, MRoundToInt(64 * c * c)); }

// The base item.

std::unique_ptr<Item> Item::Clone() const { return nullptr; }
void Item::Fill(float*, double, double, int) const {}
void Item::Fill(double*, double, double, int) const {}
double Item::GetValue(double) const { return 0; }
// A backward difference over DerivativeStep; several kinds below override it with exact slopes.
double Item::GetLeftDerivative(double x) const
{
    return (GetValue(x) - GetValue(x - DerivativeStep)) * (1 / DerivativeStep);
}
double Item::GetRightDerivative(double x) const
{
    // A forward difference, so it looks only at x and to its right.
    return (GetValue(x + DerivativeStep) - GetValue(x)) * (1 / DerivativeStep);
}

// Constant.

MEnvelopeComputer::ItemConstant::ItemConstant(double end, double value) : value_(value) { End = end; }
std::unique_ptr<Item> MEnvelopeComputer::ItemConstant::Clone() const
{
    return std::make_unique<ItemConstant>(*this);
}
void MEnvelopeComputer::ItemConstant::Fill(float* dst, double, double, int n) const
{
    // Flat, so Fill ignores x and dx and the slopes are 0.
    SetRun(dst, n, value_);
}
void MEnvelopeComputer::ItemConstant::Fill(double* dst, double, double, int n) const
{
    SetRun(dst, n, value_);
}
double MEnvelopeComputer::ItemConstant::GetValue(double) const { return value_; }
double MEnvelopeComputer::ItemConstant::GetLeftDerivative(double) const { return 0; }
double MEnvelopeComputer::ItemConstant::GetRightDerivative(double) const { return 0; }

// Stairs.

MEnvelopeComputer::ItemStairs::ItemStairs(const MPointDouble& p1, const MPointDouble& p2, const double& c)
    : x1_(p1.x),
      y1_(p1.y),
      steps_(GetStepCount(c))
{
    End = p2.x;
    // E.g. x 0 to 1, y 0 to 1, c 0.25 give 4 steps of width 0.25 and height 0.25.
    width_ = (p2.x - p1.x) / steps_;
    inverseWidth_ = 1 / width_;
    height_ = (p2.y - p1.y) / steps_;
}

double MEnvelopeComputer::ItemStairs::StepOf(double x) const
{
    // With the example above, x 0.6 gives k 2 and value 0.5; the last step sits at 0.75, and y2 is
    // reached only from x2 on, by the next item.
    const double k = std::trunc((x - x1_) * inverseWidth_);
    // Rounding can put the last samples before x2 on step N; inside the
    // segment the last step is N - 1.
    return x < End && k > steps_ - 1 ? steps_ - 1 : k;
}

std::unique_ptr<Item> MEnvelopeComputer::ItemStairs::Clone() const
{
    return std::make_unique<ItemStairs>(*this);
}
double MEnvelopeComputer::ItemStairs::GetValue(double x) const { return y1_ + StepOf(x) * height_; }
double MEnvelopeComputer::ItemStairs::GetLeftDerivative(double) const { return 0; }
double MEnvelopeComputer::ItemStairs::GetRightDerivative(double) const { return 0; }

template <typename T>
void MEnvelopeComputer::ItemStairs::FillRuns(T* dst, double x, double dx, int n) const
{
    FillByRuns(dst, x, dx, n, [this](double at) {
        const double k = StepOf(at);
        // EndOfStep of the clamped last step is x1 + steps·width, so that run ends at End.
        return std::pair {y1_ + k * height_, EndOfStep(k, x1_, width_)};
    });
}
void MEnvelopeComputer::ItemStairs::Fill(float* dst, double x, double dx, int n) const
{
    FillRuns(dst, x, dx, n);
}
void MEnvelopeComputer::ItemStairs::Fill(double* dst, double x, double dx, int n) const
{
    FillRuns(dst, x, dx, n);
}

// Pulses.

MEnvelopeComputer::ItemPulses::ItemPulses(const MPointDouble& p1, const MPointDouble& p2, const double& c)
    : x1_(p1.x)
{
    End = p2.x;
    // steps full periods of two levels each: c 0.25 gives 4 periods, so 8 half periods of width/8.
    halfPeriod_ = (p2.x - p1.x) / (2 * GetStepCount(c));
    inverseHalfPeriod_ = 1 / halfPeriod_;
    // A positive c starts on p2.y, otherwise on p1.y.
    const bool high = c > MEqualityTolerance;
    first_ = high ? p2.y : p1.y;
    second_ = high ? p1.y : p2.y;
}

double MEnvelopeComputer::ItemPulses::HalfPeriodOf(double x) const
{
    return std::trunc((x - x1_) * inverseHalfPeriod_);
}
double MEnvelopeComputer::ItemPulses::LevelOf(double halfPeriod) const
{
    // Even half periods take the first level; fmod keeps the sign, so before x1 −1 counts as odd
    // and −2 as even.
    return std::fmod(halfPeriod, 2.0) == 0 ? first_ : second_;
}

std::unique_ptr<Item> MEnvelopeComputer::ItemPulses::Clone() const
{
    return std::make_unique<ItemPulses>(*this);
}
double MEnvelopeComputer::ItemPulses::GetValue(double x) const { return LevelOf(HalfPeriodOf(x)); }
double MEnvelopeComputer::ItemPulses::GetLeftDerivative(double) const { return 0; }
double MEnvelopeComputer::ItemPulses::GetRightDerivative(double) const { return 0; }

template <typename T>
void MEnvelopeComputer::ItemPulses::FillRuns(T* dst, double x, double dx, int n) const
{
    FillByRuns(dst, x, dx, n, [this](double at) {
        const double k = HalfPeriodOf(at);
        return std::pair {LevelOf(k), EndOfStep(k, x1_, halfPeriod_)};
    });
}
void MEnvelopeComputer::ItemPulses::Fill(float* dst, double x, double dx, int n) const
{
    FillRuns(dst, x, dx, n);
}
void MEnvelopeComputer::ItemPulses::Fill(double* dst, double x, double dx, int n) const
{
    FillRuns(dst, x, dx, n);
}

// Saw.

MEnvelopeComputer::ItemSaw::ItemSaw(const MPointDouble& p1, const MPointDouble& p2, const double& c)
    : x1_(p1.x)
{
    End = p2.x;
    std::tie(start_, end_) = Direction(p1, p2, c);
    range_ = end_ - start_;
    // steps teeth per segment, each going from start_ toward end_ and dropping back to start_
    // where the next tooth begins, also at x2.
    frequency_ = GetStepCount(c) / (p2.x - p1.x);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemSaw::Clone() const { return std::make_unique<ItemSaw>(*this); }
void MEnvelopeComputer::ItemSaw::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemSaw::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemSaw::GetValue(double x) const
{
    return start_ + range_ * std::fmod((x - x1_) * frequency_, 1.0);
}

// Triangles.

MEnvelopeComputer::ItemTriangles::ItemTriangles(const MPointDouble& p1, const MPointDouble& p2,
                                                const double& c)
    : x1_(p1.x)
{
    End = p2.x;
    const auto [start, end] = Direction(p1, p2, c);
    start_ = start;
    range_ = end - start;
    // The phase runs 0 .. 2·steps − 1, an odd count of half waves, so the segment starts at start
    // and ends at end; steps 2 go start, end, start, end.
    frequency_ = (2 * GetStepCount(c) - 1) / (p2.x - p1.x);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemTriangles::Clone() const
{
    return std::make_unique<ItemTriangles>(*this);
}
void MEnvelopeComputer::ItemTriangles::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemTriangles::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemTriangles::GetValue(double x) const
{
    // fmod(phase, 2) − 1 runs from −1 to 1, so 1 − |…| rises from 0 to 1 over one phase unit and
    // falls back over the next.
    return start_ + range_ * (1 - std::fabs(std::fmod((x - x1_) * frequency_, 2.0) - 1));
}

// Sines.

MEnvelopeComputer::ItemSines::ItemSines(const MPointDouble& p1, const MPointDouble& p2, const double& c)
    : x1_(p1.x)
{
    End = p2.x;
    const auto [start, end] = Direction(p1, p2, c);
    middle_ = (start + end) / 2;
    half_ = (end - start) / 2;
    // The angle runs 0 .. (2·steps − 1)π, the same half waves as Triangles.
    frequency_ = (2 * std::numbers::pi * GetStepCount(c) - std::numbers::pi) / (p2.x - p1.x);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemSines::Clone() const
{
    return std::make_unique<ItemSines>(*this);
}
void MEnvelopeComputer::ItemSines::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemSines::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemSines::GetValue(double x) const
{
    // sin(θ − π/2) is −cos θ: middle − half gives start at θ 0, and middle + half gives end at an
    // odd multiple of π.
    return middle_ + half_ * std::sin((x - x1_) * frequency_ - std::numbers::pi / 2);
}

// Linear.

MEnvelopeComputer::ItemLinear::ItemLinear(double x1, double y1, double x2, double y2)
{
    End = x2;
    slope_ = (y2 - y1) / (x2 - x1);
    // Stored as slope and intercept in x, so GetValue is one multiply-add.
    offset_ = y1 - x1 * slope_;
}

std::unique_ptr<Item> MEnvelopeComputer::ItemLinear::Clone() const
{
    return std::make_unique<ItemLinear>(*this);
}
double MEnvelopeComputer::ItemLinear::GetValue(double x) const { return slope_ * x + offset_; }
double MEnvelopeComputer::ItemLinear::GetLeftDerivative(double) const { return slope_; }
double MEnvelopeComputer::ItemLinear::GetRightDerivative(double) const { return slope_; }

template <typename T>
void MEnvelopeComputer::ItemLinear::FillLine(T* dst, double x, double dx, int n) const
{
    // Steps by slope·dx from the value at x instead of evaluating each sample.
    double v = GetValue(x);
    const double step = slope_ * dx;
    for (int k = 0; k < n; ++k) {
        dst[k] = T(v);
        v += step;
    }
}
void MEnvelopeComputer::ItemLinear::Fill(float* dst, double x, double dx, int n) const
{
    FillLine(dst, x, dx, n);
}
void MEnvelopeComputer::ItemLinear::Fill(double* dst, double x, double dx, int n) const
{
    FillLine(dst, x, dx, n);
}

// Quadratic.

MEnvelopeComputer::ItemQuadratic::ItemQuadratic(const MPointDouble& p1, const MPointDouble& p2, double c)
{
    End = p2.x;
    const double d = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    // m is the slope at p1: c 0 gives the chord's slope and no square term, c 1 a flat start, and
    // c −1 twice the chord's slope with a flat end at p2. The square term brings the curve to p2
    // in each case.
    const double m = dy / d * (1 - c);
    Compose({(dy - m * d) / (d * d), m, p1.y}, 1, -p1.x, coefficients_);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemQuadratic::Clone() const
{
    return std::make_unique<ItemQuadratic>(*this);
}
void MEnvelopeComputer::ItemQuadratic::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemQuadratic::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemQuadratic::GetValue(double x) const
{
    return MEvaluateQuadratic(coefficients_, x);
}
double MEnvelopeComputer::ItemQuadratic::GetLeftDerivative(double x) const
{
    // The exact slope of the stored quadratic in x, the same from either side.
    return 2 * coefficients_[0] * x + coefficients_[1];
}
double MEnvelopeComputer::ItemQuadratic::GetRightDerivative(double x) const { return GetLeftDerivative(x); }

// Fourth order.

MEnvelopeComputer::ItemFourthOrder::ItemFourthOrder(const MPointDouble& p1, const MPointDouble& p2, double c)
{
    End = p2.x;
    FourthOrderCoefficients(p1, p2, c, coefficients_);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemFourthOrder::Clone() const
{
    return std::make_unique<ItemFourthOrder>(*this);
}
void MEnvelopeComputer::ItemFourthOrder::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemFourthOrder::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemFourthOrder::GetValue(double x) const
{
    return MEvaluateFourthOrder(coefficients_, x);
}
double MEnvelopeComputer::ItemFourthOrder::GetLeftDerivative(double x) const
{
    const double* c = coefficients_;
    // Horner form of the quartic's derivative in x.
    return ((4 * c[0] * x + 3 * c[1]) * x + 2 * c[2]) * x + c[3];
}
double MEnvelopeComputer::ItemFourthOrder::GetRightDerivative(double x) const { return GetLeftDerivative(x); }

// Double.

MEnvelopeComputer::ItemDouble::ItemDouble(const MPointDouble& p1, const MPointDouble& p2, double c)
{
    End = p2.x;
    const MPointDouble middle((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    middleX_ = middle.x;
    FourthOrderCoefficients(p1, middle, c, first_);
    // The second half uses −c, the turned shape, so the whole curve is symmetric about the middle
    // of p1 and p2, where both halves meet at the mean y.
    FourthOrderCoefficients(middle, p2, -c, second_);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemDouble::Clone() const
{
    return std::make_unique<ItemDouble>(*this);
}
double MEnvelopeComputer::ItemDouble::GetValue(double x) const
{
    // x exactly at the middle goes to the second quartic, which gives the same value there.
    return MEvaluateFourthOrder(x < middleX_ ? first_ : second_, x);
}

template <typename T>
void MEnvelopeComputer::ItemDouble::FillHalves(T* dst, double x, double dx, int n) const
{
    // Samples up to and including the middle come from the first quartic.
    int firstCount = 0;
    if (x < middleX_) {
        firstCount = n;
        if (dx > 0) {
            // E.g. x 0, middle 0.5, dx 0.2: trunc(2.5) + 1 = 3 samples (0, 0.2 and 0.4) come from
            // the first quartic and the rest from the second. With dx ≤ 0, all n come from the
            // side of x.
            const double length = std::trunc((middleX_ - x) / dx) + 1;
            if (length < n)
                firstCount = int(length);
        }
    }
    MEnvelopeFillFourthOrder(first_, dst, x, dx, firstCount);
    MEnvelopeFillFourthOrder(second_, dst + firstCount, x + firstCount * dx, dx, n - firstCount);
}
void MEnvelopeComputer::ItemDouble::Fill(float* dst, double x, double dx, int n) const
{
    FillHalves(dst, x, dx, n);
}
void MEnvelopeComputer::ItemDouble::Fill(double* dst, double x, double dx, int n) const
{
    FillHalves(dst, x, dx, n);
}

// Bezier.

MEnvelopeComputer::ItemBezier::ItemBezier(const MPointDouble& p1, const MPointDouble& p2, const double& cx,
                                          const double& c)
    : ItemBezier(p1, MPointDouble(p1.x + (p2.x - p1.x) * (cx + 1) / 2, p1.y + (p2.y - p1.y) * (c + 1) / 2),
                 p2)
{
}

// The four-argument constructor delegates here with the control point at fractions (cx + 1)/2 of
// the width and (c + 1)/2 of the height; cx = c = 0 puts it at the middle, which gives a straight
// line.
MEnvelopeComputer::ItemBezier::ItemBezier(const MPointDouble& p0, const MPointDouble& p1,
                                          const MPointDouble& p2)
{
    End = p2.x;
    // y(t) = yt[0]·t² + yt[1]·t + yt[2]; x(t) has the same form with square term ax.
    const double yt[3] = {p0.y - 2 * p1.y + p2.y, 2 * (p1.y - p0.y), p0.y};
    const double ax = p0.x - 2 * p1.x + p2.x;
    // A negligible ax makes x linear in t: x = x0 + t·(x2 − x0).
    linear_ = std::fabs(ax) < 1e-10;
    if (linear_) {
        // t = (x - X0) / (X2 - X0): y becomes a quadratic in x.
        const double inverseWidth = 1 / (p2.x - p0.x);
        Compose(yt, inverseWidth, -p0.x * inverseWidth, y_);
    } else {
        for (int i = 0; i < 3; ++i)
            y_[i] = yt[i];
        // Otherwise x(t) = x is solved for t. Its root is (x0 − x1)/ax ± √(x1² − x0·x2 + ax·x)/ax,
        // and solver_ holds those terms.
        solver_ = {(p0.x - p1.x) / ax, p1.x * p1.x - p0.x * p2.x, ax, 1 / ax};
    }
}

std::unique_ptr<Item> MEnvelopeComputer::ItemBezier::Clone() const
{
    return std::make_unique<ItemBezier>(*this);
}
void MEnvelopeComputer::ItemBezier::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemBezier::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemBezier::GetValue(double x) const
{
    return linear_ ? MEvaluateQuadratic(y_, x) : MEvaluateBezier(y_, solver_, x);
}

// Exponencial.

MEnvelopeComputer::ItemExponencial::ItemExponencial(const MPointDouble& p1, const MPointDouble& p2, double c)
    : minusX1_(-p1.x),
      inverseWidth_(1 / (p2.x - p1.x)),
      y1_(p1.y),
      range_(p2.y - p1.y),
      exponent_(MExp(3 * c)),
      inverseExponent_(1 / exponent_)
{
    End = p2.x;
}

std::unique_ptr<Item> MEnvelopeComputer::ItemExponencial::Clone() const
{
    return std::make_unique<ItemExponencial>(*this);
}
void MEnvelopeComputer::ItemExponencial::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemExponencial::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemExponencial::GetValue(double x) const
{
    // Before x1, u < 0 has no real power: the curve stays at y1 there.
    const double u = MMax(0.0, (x + minusX1_) * inverseWidth_);
    // Past x2, u^e exceeds 1 and rest is clamped to 0, so the curve stays at y2. e = exp(3c) is 1
    // at c 0, where the value is the straight line y1 + range·u.
    const double rest = MMax(0.0, 1 - MPow(u, exponent_));
    return y1_ + range_ * (1 - MPow(rest, inverseExponent_));
}

// Cubic.

MEnvelopeComputer::ItemCubic::ItemCubic(const MPointDouble& p1, const MPointDouble& p2, double m1, double m2)
{
    End = p2.x;
    CubicCoefficients(p1, p2, m1, m2, coefficients_);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemCubic::Clone() const
{
    return std::make_unique<ItemCubic>(*this);
}
void MEnvelopeComputer::ItemCubic::Fill(float* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
void MEnvelopeComputer::ItemCubic::Fill(double* dst, double x, double dx, int n) const
{
    FillByValue(dst, x, dx, n);
}
double MEnvelopeComputer::ItemCubic::GetValue(double x) const { return MEvaluateCubic(coefficients_, x); }
double MEnvelopeComputer::ItemCubic::GetLeftDerivative(double x) const
{
    // The exact slope of the stored cubic, so bridges and Smooth spans read it without a
    // difference quotient.
    return (3 * coefficients_[0] * x + 2 * coefficients_[1]) * x + coefficients_[2];
}
double MEnvelopeComputer::ItemCubic::GetRightDerivative(double x) const { return GetLeftDerivative(x); }

// The SSE kinds.

std::unique_ptr<Item> MEnvelopeComputer::ItemQuadraticSSE::Clone() const
{
    return std::make_unique<ItemQuadraticSSE>(*this);
}
void MEnvelopeComputer::ItemQuadraticSSE::Fill(float* dst, double x, double dx, int n) const
{
    MEnvelopeFillQuadratic(coefficients_, dst, x, dx, n);
}
void MEnvelopeComputer::ItemQuadraticSSE::Fill(double* dst, double x, double dx, int n) const
{
    MEnvelopeFillQuadratic(coefficients_, dst, x, dx, n);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemFourthOrderSSE::Clone() const
{
    return std::make_unique<ItemFourthOrderSSE>(*this);
}
void MEnvelopeComputer::ItemFourthOrderSSE::Fill(float* dst, double x, double dx, int n) const
{
    MEnvelopeFillFourthOrder(coefficients_, dst, x, dx, n);
}
void MEnvelopeComputer::ItemFourthOrderSSE::Fill(double* dst, double x, double dx, int n) const
{
    MEnvelopeFillFourthOrder(coefficients_, dst, x, dx, n);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemBezierSSE::Clone() const
{
    return std::make_unique<ItemBezierSSE>(*this);
}
void MEnvelopeComputer::ItemBezierSSE::Fill(float* dst, double x, double dx, int n) const
{
    // Takes the same branch as ItemBezier::GetValue: the quadratic in x when x is linear in t,
    // otherwise the solved Bezier.
    if (linear_)
        MEnvelopeFillQuadratic(y_, dst, x, dx, n);
    else
        MEnvelopeFillBezier(y_, solver_, dst, x, dx, n);
}
void MEnvelopeComputer::ItemBezierSSE::Fill(double* dst, double x, double dx, int n) const
{
    if (linear_)
        MEnvelopeFillQuadratic(y_, dst, x, dx, n);
    else
        MEnvelopeFillBezier(y_, solver_, dst, x, dx, n);
}

MEnvelopeComputer::ItemCubicSSE::ItemCubicSSE(const MPointDouble& p1, const MPointDouble& p2, double m1,
                                              double m2)
{
    End = p2.x;
    // Uses the same CubicCoefficients as ItemCubic, so both kinds describe one curve.
    CubicCoefficients(p1, p2, m1, m2, coefficients_);
}

std::unique_ptr<Item> MEnvelopeComputer::ItemCubicSSE::Clone() const
{
    return std::make_unique<ItemCubicSSE>(*this);
}
void MEnvelopeComputer::ItemCubicSSE::Fill(float* dst, double x, double dx, int n) const
{
    MEnvelopeFillCubic(coefficients_, dst, x, dx, n);
}
void MEnvelopeComputer::ItemCubicSSE::Fill(double* dst, double x, double dx, int n) const
{
    MEnvelopeFillCubic(coefficients_, dst, x, dx, n);
}
double MEnvelopeComputer::ItemCubicSSE::GetValue(double x) const { return MEvaluateCubic(coefficients_, x); }
