#include "presets/files/MPresetMerge.h"

#include "foundation/xml/MXMLItem.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// The target's elements of one kind by name: 8 buckets by the low three bits
// of the case-insensitive hash, each kept sorted by MString::Compare. The hash
// keeps accents while the comparison strips them, so names that differ only
// in accents match when they happen to share a bucket, and only then.
class NameIndex {
public:
    NameIndex(MXMLItem& parent, const MString& elementName, const MString& attributeName)
    {
        for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
            MXMLItem* item = parent.GetChild(i);
            if (item->GetName() == elementName)
                Add(item->GetAttribute(attributeName), item);
        }
    }

    // Of several elements of the name, the first in document order.
    MXMLItem* Find(const MString& name) const
    {
        const Bucket& bucket = BucketOf(name);
        // Equal names stand in reverse document order (each went in before
        // the ones already there), so the last of them came first.
        auto at = std::upper_bound(bucket.begin(), bucket.end(), name, [](const MString& n, const Entry& e) {
            return n.Compare(e.first, INT32_MAX) < 0;
        });
        if (at == bucket.begin())
            return nullptr;
        --at;
        return at->first.Compare(name, INT32_MAX) == 0 ? at->second : nullptr;
    }

private:
    using Entry = std::pair<MString, MXMLItem*>;
    using Bucket = std::vector<Entry>;

    // Before the first entry that does not compare lower.
    void Add(const MString& name, MXMLItem* item)
    {
        Bucket& bucket = BucketOf(name);
        auto at = std::lower_bound(bucket.begin(), bucket.end(), name, [](const Entry& e, const MString& n) {
            return e.first.Compare(n, INT32_MAX) < 0;
        });
        bucket.insert(at, Entry(name, item));
    }

    Bucket& BucketOf(const MString& name) { return buckets_[name.GetHashNoCase() & 7]; }
    const Bucket& BucketOf(const MString& name) const { return buckets_[name.GetHashNoCase() & 7]; }

    std::array<Bucket, 8> buckets_;
};

// A deep copy of the source element appended to the target's children.
MXMLItem* AppendCopy(MXMLItem& target, const MXMLItem& source)
{
    auto* item = new MXMLItem(&target, source.GetName());
    item->Assign(source);
    return item;
}

} // namespace

int32_t RenumberExchangeIndex(MXMLItem& tree, bool all, const MString& value)
{
    int32_t count = 0;
    for (int32_t i = 0; i < tree.GetChildCount(); ++i) {
        MXMLItem* preset = tree.GetChild(i);
        if (preset->GetName() == "preset" && (all || !preset->HasAttribute("ExchangeIndex"))) {
            preset->SetAttribute("ExchangeIndex", value);
            ++count;
        }
    }
    for (int32_t i = 0; i < tree.GetChildCount(); ++i) {
        MXMLItem* folder = tree.GetChild(i);
        if (folder->GetName() == "Directory")
            count += RenumberExchangeIndex(*folder, all, value);
    }
    return count;
}

int32_t MergePresets(MXMLItem& target, MXMLItem& source, int32_t exchangeIndex, bool replace)
{
    int32_t count = 0;

    const NameIndex presets(target, "preset", "name");
    for (int32_t i = 0; i < source.GetChildCount(); ++i) {
        MXMLItem* preset = source.GetChild(i);
        if (preset->GetName() != "preset")
            continue;
        MXMLItem* found = presets.Find(preset->GetAttribute("name"));
        if (found && !replace)
            continue;
        if (found)
            found->Assign(*preset); // keeps its place among the target's children
        else
            found = AppendCopy(target, *preset);
        found->SetAttribute("ExchangeIndex", exchangeIndex);
        ++count;
    }

    const NameIndex folders(target, "Directory", "Name");
    for (int32_t i = 0; i < source.GetChildCount(); ++i) {
        MXMLItem* folder = source.GetChild(i);
        if (folder->GetName() != "Directory")
            continue;
        if (MXMLItem* found = folders.Find(folder->GetAttribute("Name")))
            count += MergePresets(*found, *folder, exchangeIndex, replace);
        else
            count += RenumberExchangeIndex(*AppendCopy(target, *folder), true,
                                           MString::FromInt64(exchangeIndex));
    }
    return count;
}
