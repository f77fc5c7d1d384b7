#pragma once

#include "audio/envelope/MEnvelopeComputer.h"
#include "audio/envelope/MEnvelopeKernels.h"
#include "foundation/core/MPoint.h"

#include <memory>

// One piece of an envelope's curve, valid up to End. A curved kind spans
// x1 .. x2 with x2 - x1 of at least 1e-8 (the constructors do not check).
// Fills write n samples for x, x + dx, ...; n <= 0 writes nothing.
class MEnvelopeComputer::Item {
public:
    Item() = default;
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;
    virtual ~Item() = default;

    // Null for the base.
    virtual std::unique_ptr<Item> Clone() const;
    virtual void Fill(float* dst, double x, double dx, int n) const;
    virtual void Fill(double* dst, double x, double dx, int n) const;
    virtual double GetValue(double x) const;
    // Differences over 1e-10 unless a kind knows its slope exactly.
    virtual double GetLeftDerivative(double x) const;
    virtual double GetRightDerivative(double x) const;

    double End = 0;

protected:
    // Fills through one GetValue call per sample.
    template <typename T>
    void FillByValue(T* dst, double x, double dx, int n) const
    {
        MEnvelopeFillEach(dst, x, dx, n, [this](double v) { return GetValue(v); });
    }
};

class MEnvelopeComputer::ItemConstant : public Item {
public:
    ItemConstant(double end, double value);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

private:
    double value_;
};

// N = GetStepCount(c) steps of width (x2 - x1) / N from y1 up by (y2 - y1) / N
// each; the last step stays below y2.
class MEnvelopeComputer::ItemStairs : public Item {
public:
    ItemStairs(const MPointDouble& p1, const MPointDouble& p2, const double& c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

private:
    // The step index of x as a double, so that no magnitude overflows.
    double StepOf(double x) const;
    template <typename T>
    void FillRuns(T* dst, double x, double dx, int n) const;

    double x1_, y1_, width_, inverseWidth_, height_;
    int steps_;
};

// 2N half periods between two levels: y2 first when c > 1e-20, else y1.
class MEnvelopeComputer::ItemPulses : public Item {
public:
    ItemPulses(const MPointDouble& p1, const MPointDouble& p2, const double& c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

private:
    double HalfPeriodOf(double x) const;
    double LevelOf(double halfPeriod) const;
    template <typename T>
    void FillRuns(T* dst, double x, double dx, int n) const;

    double x1_, halfPeriod_, inverseHalfPeriod_, first_, second_;
};

// The periodic kinds run from y1 to y2 when c >= -1e-20, otherwise from y2 to
// y1. Saw: N rises from start towards end, restarting at x2.
class MEnvelopeComputer::ItemSaw : public Item {
public:
    ItemSaw(const MPointDouble& p1, const MPointDouble& p2, const double& c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;

private:
    double x1_, start_, end_, range_, frequency_;
};

// 2N - 1 straight half waves from start, ending at end.
class MEnvelopeComputer::ItemTriangles : public Item {
public:
    ItemTriangles(const MPointDouble& p1, const MPointDouble& p2, const double& c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;

private:
    double x1_, start_, range_, frequency_;
};

// 2N - 1 sine half waves from start, ending at end.
class MEnvelopeComputer::ItemSines : public Item {
public:
    ItemSines(const MPointDouble& p1, const MPointDouble& p2, const double& c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;

private:
    double x1_, middle_, half_, frequency_;
};

class MEnvelopeComputer::ItemLinear : public Item {
public:
    ItemLinear(double x1, double y1, double x2, double y2);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

private:
    template <typename T>
    void FillLine(T* dst, double x, double dx, int n) const;

    double slope_, offset_;
};

// The parabola through p1 and p2 with slope (y2 - y1) / (x2 - x1) · (1 - c)
// at p1.
class MEnvelopeComputer::ItemQuadratic : public Item {
public:
    ItemQuadratic(const MPointDouble& p1, const MPointDouble& p2, double c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

protected:
    double coefficients_[3]; // of x², x, 1
};

// y1 + (y2 - y1)·g(u), u = (x - x1) / (x2 - x1): g(u) = c u⁴ + (1 - c) u for
// c > 0, and its point reflection 1 - g(-c)(1 - u) for c <= 0.
class MEnvelopeComputer::ItemFourthOrder : public Item {
public:
    ItemFourthOrder(const MPointDouble& p1, const MPointDouble& p2, double c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

protected:
    double coefficients_[5]; // of x⁴ .. 1
};

// The fourth-order curve with c up to the middle point, then with -c.
class MEnvelopeComputer::ItemDouble : public Item {
public:
    ItemDouble(const MPointDouble& p1, const MPointDouble& p2, double c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;

private:
    template <typename T>
    void FillHalves(T* dst, double x, double dx, int n) const;

    double middleX_;
    double first_[5], second_[5];
};

// The quadratic Bezier curve P0, P1, P2 as y(t(x)). From curvatures the
// control point is (x1 + d (cx + 1) / 2, y1 + (y2 - y1)(c + 1) / 2).
class MEnvelopeComputer::ItemBezier : public Item {
public:
    ItemBezier(const MPointDouble& p1, const MPointDouble& p2, const double& cx, const double& c);
    ItemBezier(const MPointDouble& p0, const MPointDouble& p1, const MPointDouble& p2);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;

protected:
    // When x is linear in t (|ax| < 1e-10), y is kept as a quadratic in x and
    // the solver is unused; otherwise y is a quadratic in t.
    double y_[3];
    MBezierSolver solver_;
    int linear_;
};

// y1 + (y2 - y1)(1 - max(0, 1 - u^E)^(1/E)), E = exp(3c).
class MEnvelopeComputer::ItemExponencial : public Item {
public:
    ItemExponencial(const MPointDouble& p1, const MPointDouble& p2, double c);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;

private:
    double minusX1_, inverseWidth_, y1_, range_, exponent_, inverseExponent_;
};

// The cubic Hermite curve from p1 with slope m1 to p2 with slope m2.
class MEnvelopeComputer::ItemCubic : public Item {
public:
    ItemCubic(const MPointDouble& p1, const MPointDouble& p2, double m1, double m2);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

private:
    double coefficients_[4]; // of x³ .. 1
};

// The SSE kinds fill through the kernels in one loop, without a call per
// sample.
class MEnvelopeComputer::ItemQuadraticSSE : public ItemQuadratic {
public:
    using ItemQuadratic::ItemQuadratic;
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
};

class MEnvelopeComputer::ItemFourthOrderSSE : public ItemFourthOrder {
public:
    using ItemFourthOrder::ItemFourthOrder;
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
};

class MEnvelopeComputer::ItemBezierSSE : public ItemBezier {
public:
    using ItemBezier::ItemBezier;
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
};

// Unlike ItemCubic, its derivatives are the numeric differences.
class MEnvelopeComputer::ItemCubicSSE : public Item {
public:
    ItemCubicSSE(const MPointDouble& p1, const MPointDouble& p2, double m1, double m2);
    std::unique_ptr<Item> Clone() const override;
    void Fill(float* dst, double x, double dx, int n) const override;
    void Fill(double* dst, double x, double dx, int n) const override;
    double GetValue(double x) const override;

private:
    double coefficients_[4]; // of x³ .. 1
};
