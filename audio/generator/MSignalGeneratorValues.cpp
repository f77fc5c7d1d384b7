/*
 * Value types that let editors bind to generator settings: the shape position as a number from 0
 * to 15 shown by its shape name, and the detection mode as an enum named through the name table.
 */
#include "audio/generator/MSignalGeneratorValues.h"

#include "audio/generator/MSignalShapes.h"

MValueSignalGeneratorShape::MValueSignalGeneratorShape(const MValueBinding<double>& binding)
    : MValueNumber(binding, 0.0, 15.0)
{
}

MString MValueSignalGeneratorShape::FormatText() const { return MGetSignalShapeName(GetValue()); }

MContent MValueSignalGeneratorShape::GetContentAtPosition(double position) const
{
    // The editor's position from 0 to 1 is scaled onto the 15-wide shape range, so 0.5 gives the
    // name at 7.5.
    return MContent(MGetSignalShapeName(15.0 * position), ContentTextFlags);
}

// The choice count comes from the name table; an unknown name parses to AccurateByPitch.
template <>
MValueEnum<MSignalGenerator::MHarmonicDetectionMode>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding,
                 {MSignalGenerator::HarmonicDetectionModeNames.GetCount(), MGetHarmonicDetectionModeName,
                  MParseHarmonicDetectionMode})
{
}
