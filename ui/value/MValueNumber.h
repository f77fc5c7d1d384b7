#pragma once

#include "foundation/core/MValueLink.h"
#include "ui/value/MValue.h"

#include <cstdint>

// A number with a range, a default, a small and a largest accelerated step and
// a format that both shows and reads the text. T is the storage, TText the type
// given to the formatter and scanner; Integer marks integer storage; with
// PositionStep, Step moves the normalised position instead of the number.
// Integer arithmetic saturates before it clamps, so no step, position or
// range near the type's limits overflows.
template <typename T, typename TText, int Integer, int PositionStep>
class MValueNumber : public MValue {
public:
    MValueNumber(const MValueBinding<T>& binding, T min, T max);

    MString GetValueString() override;
    void SetValueString(const MString& text) override;
    bool SetDefault() override;
    bool SaveAttribute(MXMLItem& item) override;
    void LoadAttribute(MXMLItem& item) override;
    void LoadDefinition(MXMLItem& item) override;
    const MCharFilter::Interface& GetCharFilter() const override;
    MString FormatText() const override;
    MContent GetContentAtPosition(double position) const override;
    bool ParseText(const MString& text) override;
    void Clamp() override;
    bool StepAccelerated(int steps, int level) override;
    bool Step(int steps) override;
    double GetPosition() const override;
    bool SetPosition(double position) override;
    int GetCount() const override;

    // The steps, the small one at most 1% of the range.
    void SetIncrements(T inc, T maxinc);
    // A small step of 1/2000 of the range (at least 1), the largest ten of them.
    void SetDefaultIncrements();
    // The range from the smaller to the larger bound.
    void SetRange(T a, T b);
    void SetFormat(const MString& format) { format_ = format; }
    // A new default only; the value stays.
    void SetDefault(T value) { default_ = value; }
    // Takes the binding's value or variable; true when the value in use changed.
    bool Assign(const MValueBinding<T>& binding) { return value_.Assign(binding); }

    T GetValue() const { return value_.GetValue(); }
    // The value in use: the holder's own or the bound variable.
    T* GetValuePointer() const { return value_.GetValuePointer(); }
    T GetMin() const { return min_; }
    T GetMax() const { return max_; }
    T GetInc() const { return inc_; }
    T GetMaxInc() const { return maxinc_; }
    T GetDefault() const { return default_; }

protected:
    // Sets the value in use through the binding; true when it differs.
    bool AssignValue(T value) { return value_.Assign(MValueBinding<T>(value)); }
    // Sets the value and clamps it; true when the value in use changed.
    bool SetClamped(T value);
    // min + (max - min) * position on T's grid (integers: + 0.5 truncated).
    T ValueAtPosition(double position) const;

    MValueBinding<T> value_;
    T min_;
    T max_;
    T inc_ {};
    T maxinc_ {};
    T default_ {};
    MString format_ = "{0}";
};

extern template class MValueNumber<int, int, 1, 0>;
extern template class MValueNumber<int64_t, int64_t, 1, 0>;
extern template class MValueNumber<short, int, 1, 0>;
extern template class MValueNumber<float, double, 0, 0>;
extern template class MValueNumber<double, double, 0, 0>;
extern template class MValueNumber<double, double, 0, 1>;
