#include "foundation/containers/MStringList.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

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

void MStringList::Sort() { MListSort(*this, 0, GetCount() - 1, MCompareStrings); }

MStringList MString::Split(MChar separator) const
{
    return Split([separator](MChar c) { return c == separator; });
}

int MString::ReplaceList(const MStringList& substrings, const MStringList& replacements)
{
    const int32_t count = substrings.GetCount();
    if (replacements.GetCount() < count)
        throw MException(TranslateText(MString("Each substring needs a replacement.")),
                         MErrorInvalidArgument);
    // A replacement holding its own substring would be replaced again on every pass.
    for (int32_t i = 0; i < count; ++i)
        if (replacements.GetItem(i).FindNoCase(substrings.GetItem(i)) >= 0)
            throw MException(TranslateText(MString("A replacement contains its own substring.")),
                             MErrorInvalidArgument);
    int total = 0;
    int pass;
    do {
        pass = 0;
        for (int32_t i = 0; i < count; ++i)
            pass += Replace(substrings.GetItem(i), replacements.GetItem(i));
        total += pass;
    } while (pass > 0);
    return total;
}
