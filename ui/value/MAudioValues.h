#pragma once

#include "ui/value/MValueNumber.h"

// Values shown in their audio units. Typed text is read by its leading number
// (text that does not start with one reads as 0) in the unit shown.

// A double shown in a unit: the value and each position of its range show the
// unit's text; a typed number becomes the value through the unit's rule.
class MValueUnit : public MValueNumber<double, double, 0, 0> {
public:
    using MValueNumber::MValueNumber;

    MString FormatText() const override { return UnitText(GetValue()); }
    MContent GetContentAtPosition(double position) const override;
    bool ParseText(const MString& text) override;

protected:
    virtual MString UnitText(double value) const = 0;
    // The value of a number typed in the unit.
    virtual double FromTyped(double number) const = 0;
};

// A fraction shown as a percentage.
class MValuePercents : public MValueUnit {
public:
    using MValueUnit::MValueUnit;

protected:
    MString UnitText(double value) const override;
    double FromTyped(double number) const override { return number * 0.01; }
};

// A fraction of a full turn shown in degrees.
class MValueDegreesFrom01 : public MValueUnit {
public:
    using MValueUnit::MValueUnit;

protected:
    MString UnitText(double value) const override;
    double FromTyped(double number) const override { return number / 360; }
};

// The decimal logarithm of a frequency, shown and typed as the frequency.
class MValueFrequencyLog : public MValueUnit {
public:
    using MValueUnit::MValueUnit;
    // The note piano for 10^min to 10^max Hz.
    void CreateTextEditorExtension(MControl* parent) override;
    // Zero and negative frequencies are refused (false, unchanged).
    bool ParseText(const MString& text) override;

protected:
    MString UnitText(double value) const override;
    double FromTyped(double number) const override;
};

// A linear gain shown and typed in decibels.
class MValueVolume : public MValueUnit {
public:
    using MValueUnit::MValueUnit;

protected:
    MString UnitText(double value) const override;
    double FromTyped(double number) const override;
};

// A pan from -1 (left) to 1 (right), typed as a signed percentage.
class MValuePan : public MValueUnit {
public:
    using MValueUnit::MValueUnit;
    MContent GetContentAtPosition(double position) const override;

protected:
    MString UnitText(double value) const override;
    double FromTyped(double number) const override { return number * 0.01; }
};

// A time in seconds shown and typed in milliseconds.
class MValueTimeMS : public MValueUnit {
public:
    using MValueUnit::MValueUnit;

protected:
    MString UnitText(double value) const override;
    double FromTyped(double number) const override { return number * 0.001; }
};

// A frequency in Hz on a logarithmic scale: position 0.5 is the geometric mean
// of the bounds. Step moves the position by thousandths.
class MValueFrequency : public MValueNumber<double, double, 0, 1> {
public:
    MValueFrequency(const MValueBinding<double>& binding, double min, double max);
    // The note piano for the range.
    void CreateTextEditorExtension(MControl* parent) override;

    void LoadDefinition(MXMLItem& item) override;
    MString FormatText() const override;
    MContent GetContentAtPosition(double position) const override;
    bool ParseText(const MString& text) override;
    // Not limited to 0..1 for a value outside the range.
    double GetPosition() const override;
    bool SetPosition(double position) override;

private:
    double FrequencyAtPosition(double position) const;
    void UpdateLogarithms();

    double logMin_ = 0;
    double logMax_ = 0;
};

// A frequency in Hz on a linear scale; its menu shows the plain numbers.
class MValueFrequencyLinear : public MValueNumber<double, double, 0, 0> {
public:
    using MValueNumber::MValueNumber;
    // The note piano for the range.
    void CreateTextEditorExtension(MControl* parent) override;
    MString FormatText() const override;
};

// A pitch ratio shown with its sign and two decimals.
class MValuePitch : public MValueNumber<double, double, 0, 0> {
public:
    MValuePitch(const MValueBinding<double>& binding, double min, double max);
};
