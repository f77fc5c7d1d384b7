/*
 * Implements a value over a caller-owned array of C strings. Text is matched exactly against the
 * entries.
 */
#include "ui/value/MValueList.h"

const char* const MInterfaceSizeNames[9]
    = {"80%", "90%", "100%", "120%", "140%", "160%", "180%", "200%", "250%"};

MValueList::MValueList(const MValueBinding<int32_t>& binding, const char* const* names, int32_t count)
    : MValueIndexed(binding, count),
      names_(names)
{
}

bool MValueList::ParseText(const MString& text)
{
    // A linear search, so the first equal entry wins when the list has duplicates.
    for (int32_t i = 0; i < count_; ++i)
        if (text == MString(names_[i]))
            return AssignIndex(i);
    return false;
}
