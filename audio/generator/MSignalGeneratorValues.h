#pragma once

#include "audio/generator/MSignalGenerator.h"
#include "ui/value/MValueEnum.h"
#include "ui/value/MValueNumber.h"

// A shape position 0 .. 15 shown as the shape's name or the blend of two
// ("75% Sine, 25% Harmonics"); typed as a number.
class MValueSignalGeneratorShape : public MValueNumber<double, double, 0, 0> {
public:
    explicit MValueSignalGeneratorShape(const MValueBinding<double>& binding);

    MString FormatText() const override;
    MContent GetContentAtPosition(double position) const override;
};

// The harmonics generator's detection mode by name.
template <>
MValueEnum<MSignalGenerator::MHarmonicDetectionMode>::MValueEnum(const MValueBinding<int32_t>& binding);
