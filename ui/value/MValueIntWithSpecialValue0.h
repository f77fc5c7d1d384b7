#pragma once

#include "ui/value/MValueNumber.h"

// An integer from 1 to 100 whose lowest value shows a word ("Off") instead of its number.
class MValueIntWithSpecialValue0 : public MValueNumber<int, int, 1, 0> {
public:
    MValueIntWithSpecialValue0(const MValueBinding<int>& binding, const MString& specialText);

    MString FormatText() const override;
    MContent GetContentAtIndex(int index) const override;

private:
    int specialValue_ = 1;
    MString specialText_;
};
