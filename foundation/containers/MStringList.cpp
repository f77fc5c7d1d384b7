/*
 * Joins, sorts and inserts into string lists, ordering by MCompareStrings.
 */
#include "foundation/containers/MStringList.h"

MString MStringList::Join(const MString& separator) const
{
    if (IsEmpty())
        return MString();
    MString result = GetItem(0);
    for (int32_t i = 1; i < GetCount(); ++i) {
        result.Append(separator);
        result.Append(GetItem(i));
    }
    return result;
}

// For an empty list hi is -1, so the range holds no elements and nothing moves.
void MStringList::Sort() { MListSort(*this, 0, GetCount() - 1, MCompareStrings); }

int32_t MStringList::InsertSorted(const MString& text)
{
    int32_t i = 0;
    while (i < GetCount() && MCompareStrings(GetItem(i), text) < 0)
        ++i;
    return Insert(i, text);
}
