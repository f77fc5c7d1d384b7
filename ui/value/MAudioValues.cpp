#include "ui/value/MAudioValues.h"

#include "foundation/core/MNumeric.h"
#include "foundation/text/MNumberText.h"
#include "ui/value/MAudioValueTexts.h"

#include <cmath>

namespace {

MContent UnitContent(const MString& text) { return MContent(text, MValue::ContentTextFlags); }

} // namespace

MString MValuePercents::FormatText() const { return MFormatPercents(GetValue()); }

MContent MValuePercents::GetContentAtPosition(double position) const
{
    return UnitContent(MFormatPercents(ValueAtPosition(position)));
}

bool MValuePercents::ParseText(const MString& text) { return SetClamped(MStringToDouble(text) * 0.01); }

MString MValueDegreesFrom01::FormatText() const { return MFormatDegreesText(GetValue()); }

MContent MValueDegreesFrom01::GetContentAtPosition(double position) const
{
    return UnitContent(MFormatDegreesText(ValueAtPosition(position)));
}

bool MValueDegreesFrom01::ParseText(const MString& text) { return SetClamped(MStringToDouble(text) / 360); }

MValueFrequency::MValueFrequency(const MValueBinding<double>& binding, double min, double max)
    : MValueNumber(binding, min, max)
{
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
    UpdateLogarithms();
}

double MValueFrequency::FrequencyAtPosition(double position) const
{
    return MPow(10, logMin_ + (logMax_ - logMin_) * position);
}

MString MValueFrequency::FormatText() const { return MFormatFrequencyText(GetValue()); }

MContent MValueFrequency::GetContentAtPosition(double position) const
{
    return UnitContent(MFormatFrequencyText(FrequencyAtPosition(position)));
}

bool MValueFrequency::ParseText(const MString& text) { return SetClamped(MStringToDouble(text)); }

double MValueFrequency::GetPosition() const
{
    if (GetMax() == GetMin())
        return 1;
    return (std::log10(GetValue()) - logMin_) / (logMax_ - logMin_);
}

bool MValueFrequency::SetPosition(double position)
{
    const bool changed = AssignValue(FrequencyAtPosition(position));
    Clamp();
    return changed;
}

MString MValueFrequencyLog::FormatText() const { return MFormatFrequencyText(MPow(10, GetValue())); }

MContent MValueFrequencyLog::GetContentAtPosition(double position) const
{
    return UnitContent(MFormatFrequencyText(MPow(10, ValueAtPosition(position))));
}

bool MValueFrequencyLog::ParseText(const MString& text)
{
    const double frequency = MStringToDouble(text);
    return frequency > 0 && SetClamped(std::log10(frequency));
}

MString MValueFrequencyLinear::FormatText() const { return MFormatFrequencyText(GetValue()); }

MString MValueVolume::FormatText() const { return MFormatVolumeText(GetValue()); }

MContent MValueVolume::GetContentAtPosition(double position) const
{
    return UnitContent(MFormatVolumeText(ValueAtPosition(position)));
}

bool MValueVolume::ParseText(const MString& text)
{
    return SetClamped(MPow(10, MStringToDouble(text) * 0.05));
}

MString MValuePan::FormatText() const { return MFormatPanText(GetValue()); }

MContent MValuePan::GetContentAtPosition(double position) const
{
    // The menu's pans pass through single precision.
    return UnitContent(MFormatPanText(double(float(ValueAtPosition(position)))));
}

bool MValuePan::ParseText(const MString& text) { return SetClamped(MStringToDouble(text) * 0.01); }

MValuePitch::MValuePitch(const MValueBinding<double>& binding, double min, double max)
    : MValueNumber(binding, min, max)
{
    SetFormat("{0;+.02}");
}

MString MValueTimeMS::FormatText() const { return MFormatMilliseconds(GetValue()); }

MContent MValueTimeMS::GetContentAtPosition(double position) const
{
    return UnitContent(MFormatMilliseconds(ValueAtPosition(position)));
}

bool MValueTimeMS::ParseText(const MString& text) { return SetClamped(MStringToDouble(text) * 0.001); }
