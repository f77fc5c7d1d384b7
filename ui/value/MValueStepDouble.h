#pragma once

#include "ui/value/MValueNumber.h"

// A double kept on a grid of steps.
class MValueStepDouble : public MValueNumber<double, double, 0, 0> {
public:
    // Own value 0, range 0 to 100, step 0.01.
    MValueStepDouble();
    MValueStepDouble(const MValueBinding<double>& binding, double step, double min, double max);

    // Also reads "step".
    void LoadDefinition(MXMLItem& item) override;
    // Rounds to the nearest step (halves up), then limits to the range.
    void Clamp() override;

    double GetStep() const { return step_; }

private:
    void SetStep(double step);

    double step_ = 0.01;
    double inverse_ = 100;
};
