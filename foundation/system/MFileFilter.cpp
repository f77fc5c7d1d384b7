/*
 * Matches paths against entries, each a description with an extension list. A path matches when
 * any entry, checked in entry order, accepts the extension MFile::GetExtension takes from it. An
 * entry whose list is empty accepts every extension.
 */
#include "foundation/system/MFileFilter.h"

#include "foundation/system/MFile.h"

MFileFilter::Entry::Entry(const MString& description, const MString& extensions)
    : description_(description),
      extensions_(extensions.Split(u';'))
{
    // Sorted so Matches can binary-search; GetFirstExtension therefore gives the first in sorted
    // order, not the first listed.
    extensions_.Sort();
}

bool MFileFilter::Entry::Matches(const MString& extension) const
{
    return extensions_.IsEmpty() || extensions_.BinarySearch(extension, MCompareStrings) >= 0;
}

MString MFileFilter::Entry::GetFirstExtension() const
{
    return extensions_.IsEmpty() ? MString() : extensions_.GetItem(0);
}

const MFileFilter::Entry* MFileFilter::FindEntry(const MString& extension) const
{
    for (int32_t i = 0; i < entries_.GetCount(); ++i)
        if (entries_.GetItem(i)->Matches(extension))
            return entries_.GetItem(i);
    return nullptr;
}

bool MFileFilter::Matches(const MString& path) const
{
    return FindEntry(MFile::GetExtension(path)) != nullptr;
}

int32_t MFileFilter::GetExtensionCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < entries_.GetCount(); ++i)
        count += entries_.GetItem(i)->GetExtensionCount();
    return count;
}

MString MFileFilter::GetFirstExtension() const
{
    // Entries without extensions are skipped, so a catch-all entry placed first does not hide a
    // later entry's extension.
    for (int32_t i = 0; i < entries_.GetCount(); ++i)
        if (entries_.GetItem(i)->GetExtensionCount() > 0)
            return entries_.GetItem(i)->GetFirstExtension();
    return MString();
}
