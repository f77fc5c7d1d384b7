/*
 * Formats an integer value from 1 to 100 so that the special value 1 shows the given word in place
 * of its number, both as the current text and in the menu of choices.
 */
#include "ui/value/MValueIntWithSpecialValue0.h"

MValueIntWithSpecialValue0::MValueIntWithSpecialValue0(const MValueBinding<int>& binding,
                                                       const MString& specialText)
    : MValueNumber(binding, 1, 100),
      specialText_(specialText)
{
}

MString MValueIntWithSpecialValue0::FormatText() const
{
    return GetValue() == specialValue_ ? specialText_ : MValueNumber::FormatText();
}

MContent MValueIntWithSpecialValue0::GetContentAtIndex(int index) const
{
    // Menu indexes start at the minimum, so index 0 plus the minimum 1 matches the special value.
    if (int64_t(index) + GetMin() == specialValue_)
        return MContent(specialText_, ContentTextFlags);
    return MValueNumber::GetContentAtIndex(index);
}
