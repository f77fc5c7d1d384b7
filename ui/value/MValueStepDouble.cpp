/*
 * Keeps a double on a grid of step multiples: the constructor and an XML "step" attribute set the
 * grid, and Clamp snaps the value to it before the base class limits it to the range.
 */
#include "ui/value/MValueStepDouble.h"

#include "foundation/core/MNumeric.h"
#include "foundation/text/MNumberText.h"
#include "foundation/xml/MXMLItem.h"

MValueStepDouble::MValueStepDouble() : MValueNumber(MValueBinding<double>(0.0), 0, 100) {}

MValueStepDouble::MValueStepDouble(const MValueBinding<double>& binding, double step, double min, double max)
    : MValueNumber(binding, min, max)
{
    SetStep(step);
    SetIncrements(step, 10 * step);
}

void MValueStepDouble::SetStep(double step)
{
    // A zero step would turn every value into NaN; it keeps the grid it had.
    if (step == 0)
        return;
    step_ = step;
    inverse_ = 1 / step;
}

void MValueStepDouble::LoadDefinition(MXMLItem& item)
{
    MValueNumber::LoadDefinition(item);
    if (item.HasAttribute("step"))
        SetStep(MStringToDouble(item.GetAttribute()));
}

void MValueStepDouble::Clamp()
{
    // Example: step 0.25, value 1.3: 1.3 × 4 = 5.2 rounds to 5, giving 1.25.
    value_.Set(MRound(GetValue() * inverse_) * step_);
    MValueNumber::Clamp();
}
