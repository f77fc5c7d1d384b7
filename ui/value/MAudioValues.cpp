/*
 * Gives the audio values their unit texts and the rules for reading typed numbers. MValueUnit
 * formats both the value and each position of its range through UnitText. It parses by reading the
 * leading number, turning it into a value with FromTyped, and clamping it. MValueFrequency keeps
 * the decimal logarithms of its bounds, so positions map onto the range logarithmically.
 * LoadDefinition has to refresh those logarithms whenever the bounds change.
 */
#include "ui/value/MAudioValues.h"

#include "foundation/core/MNumeric.h"
#include "foundation/text/MNumberText.h"
#include "ui/value/MAudioValueTexts.h"

#include <cmath>

MContent MValueUnit::GetContentAtPosition(double position) const
{
    // Each position of the range is shown as the unit text of the value there.
    return MContent(UnitText(ValueAtPosition(position)), ContentTextFlags);
}

// The typed number is converted from the unit before it is clamped into the range.
bool MValueUnit::ParseText(const MString& text) { return SetClamped(FromTyped(MStringToDouble(text))); }

MString MValuePercents::UnitText(double value) const { return MFormatPercents(value); }

MString MValueDegreesFrom01::UnitText(double value) const { return MFormatDegreesText(value); }

// The stored value is a decimal logarithm and is shown as 10^value Hz. A typed 1000 is stored as
// 3.
MString MValueFrequencyLog::UnitText(double value) const { return MFormatFrequencyText(MPow(10, value)); }

double MValueFrequencyLog::FromTyped(double number) const { return std::log10(number); }

bool MValueFrequencyLog::ParseText(const MString& text)
{
    // Non-positive numbers are refused before FromTyped would take the logarithm of them.
    return MStringToDouble(text) > 0 && MValueUnit::ParseText(text);
}

MString MValueVolume::UnitText(double value) const { return MFormatVolumeText(value); }

// Decibels become a gain: a typed -6 gives 10^-0.3, about 0.501.
double MValueVolume::FromTyped(double number) const { return MPow(10, number * 0.05); }

MString MValuePan::UnitText(double value) const { return MFormatPanText(value); }

MContent MValuePan::GetContentAtPosition(double position) const
{
    // The menu's pans pass through single precision.
    return MContent(UnitText(double(float(ValueAtPosition(position)))), ContentTextFlags);
}

MString MValueTimeMS::UnitText(double value) const { return MFormatMilliseconds(value); }

MValueFrequency::MValueFrequency(const MValueBinding<double>& binding, double min, double max)
    : MValueNumber(binding, min, max)
{
    // The logarithms are taken from the bounds given at construction.
    UpdateLogarithms();
    SetIncrements(1, 100);
}

void MValueFrequency::UpdateLogarithms()
{
    logMin_ = std::log10(GetMin());
    logMax_ = std::log10(GetMax());
}

void MValueFrequency::LoadDefinition(MXMLItem& item)
{
    MValueNumber::LoadDefinition(item);
    // A definition can change the bounds, so the cached logarithms are recomputed after it is
    // loaded.
    UpdateLogarithms();
}

double MValueFrequency::FrequencyAtPosition(double position) const
{
    // For bounds 20 and 20000, position 0.5 gives 10^2.801, about 632.5, the geometric mean of the
    // bounds.
    return MPow(10, logMin_ + (logMax_ - logMin_) * position);
}

MString MValueFrequency::FormatText() const { return MFormatFrequencyText(GetValue()); }

MContent MValueFrequency::GetContentAtPosition(double position) const
{
    return MContent(MFormatFrequencyText(FrequencyAtPosition(position)), ContentTextFlags);
}

bool MValueFrequency::ParseText(const MString& text) { return SetClamped(MStringToDouble(text)); }

double MValueFrequency::GetPosition() const
{
    // Equal bounds would make the division below zero by zero.
    if (GetMax() == GetMin())
        return 1;
    return (std::log10(GetValue()) - logMin_) / (logMax_ - logMin_);
}

bool MValueFrequency::SetPosition(double position)
{
    // The return value reports only whether the assignment changed the value, not the clamp that
    // follows it.
    const bool changed = AssignValue(FrequencyAtPosition(position));
    Clamp();
    return changed;
}

MString MValueFrequencyLinear::FormatText() const { return MFormatFrequencyText(GetValue()); }

MValuePitch::MValuePitch(const MValueBinding<double>& binding, double min, double max)
    : MValueNumber(binding, min, max)
{
    SetFormat("{0;+.02}");
}
