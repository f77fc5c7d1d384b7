/*
 * Keeps two process-wide registries, one of control and layout creators keyed by XML element name
 * and one of value creators keyed by a "type" attribute, and loads an element's children through
 * them. Each lookup first runs MXmlLoaderRegisterAll, so the built-in names are added on demand.
 * Tables handed over through MXmlLoaderRegisterTable go straight in. LoadXmlChildren finds a
 * creator for each child element and lets it build the object, and control creators finish by
 * placing the control through AddToLayout.
 */
#include "ui/layout/MXmlLoader.h"


#include <algorithm>
#include <vector>

namespace {

// Buckets of creators kept in ascending name order, searched by bisection.
template <typename T, int Buckets>
class MCreatorRegistry {
public:
    // Each creator goes in before the first entry whose name compares not less, which keeps the
    // bucket sorted for Find. A name added again lands in front of its earlier entry, so Find
    // returns the latest registration.
    void Add(std::unique_ptr<T> creator)
    {
        auto& bucket = buckets_[BucketOf(creator->GetName())];
        const MString& name = creator->GetName();
        const auto at = std::find_if(bucket.begin(), bucket.end(),
                                     [&](const auto& c) { return c->GetName().Compare(name, INT32_MAX) >= 0; });
        bucket.insert(at, std::move(creator));
        ++count_;
    }
    const T* Find(const MString& name) const
    {
        const auto& bucket = buckets_[BucketOf(name)];
        const auto at = std::lower_bound(bucket.begin(), bucket.end(), name, [](const auto& c, const MString& n) {
            return c->GetName().Compare(n, INT32_MAX) < 0;
        });
        return at != bucket.end() && (*at)->GetName().Compare(name, INT32_MAX) == 0 ? at->get() : nullptr;
    }
    int32_t GetCount() const { return count_; }

private:
    // Masking by Buckets - 1 needs a power-of-two bucket count, as 32 and 8 are; e.g. hash 37 with
    // 32 buckets goes to bucket 5.
    static uint32_t BucketOf(const MString& name) { return name.GetHashNoCase() & (Buckets - 1); }

    std::vector<std::unique_ptr<T>> buckets_[Buckets];
    int32_t count_ = 0;
};

MCreatorRegistry<MControl::MXmlLoader::Creator, 32>& Controls()
{
    static MCreatorRegistry<MControl::MXmlLoader::Creator, 32> registry;
    return registry;
}

MCreatorRegistry<MControl::MXmlLoader::ValueCreator, 8>& Values()
{
    static MCreatorRegistry<MControl::MXmlLoader::ValueCreator, 8> registry;
    return registry;
}

} // namespace

void MControl::MXmlLoader::RegisterCreator(std::unique_ptr<Creator> creator) { Controls().Add(std::move(creator)); }

void MControl::MXmlLoader::RegisterValueCreator(std::unique_ptr<ValueCreator> creator)
{
    Values().Add(std::move(creator));
}

const MControl::MXmlLoader::Creator* MControl::MXmlLoader::FindCreator(const MXMLItem& item)
{
    MXmlLoaderRegisterAll();
    return Controls().Find(item.GetName());
}

std::unique_ptr<MValue> MControl::MXmlLoader::CreateValue(MXMLItem& item)
{
    MXmlLoaderRegisterAll();
    const MString type = item.GetAttribute(MString("type"));
    const ValueCreator* creator = Values().Find(type);
    return creator ? creator->Create(item) : nullptr;
}

// The counts do not run MXmlLoaderRegisterAll, so before the first lookup they cover only what was
// registered by hand.
int32_t MControl::MXmlLoader::GetCreatorCount() { return Controls().GetCount(); }

int32_t MControl::MXmlLoader::GetValueCreatorCount() { return Values().GetCount(); }

void MControl::MXmlLoader::AddToLayout(MControl* parent, MControl* control, MXMLItem& item)
{
    MLayout* layout = parent->GetCurrentLayout();
    // A control that was made the parent's client control is left unplaced, and so is any control
    // whose parent has no current layout.
    if (!layout || parent->GetClientControl() == control)
        return;
    layout->AddControl(control);
    layout->LoadChildXmlAttributes(control, item);
}

void MXmlLoaderRegisterTable(std::span<std::unique_ptr<MControl::MXmlLoader::Creator>> creators,
                             std::span<std::unique_ptr<MControl::MXmlLoader::ValueCreator>> values)
{
    for (auto& creator : creators)
        MControl::MXmlLoader::RegisterCreator(std::move(creator));
    for (auto& creator : values)
        MControl::MXmlLoader::RegisterValueCreator(std::move(creator));
}

void MControl::LoadXmlChildren(MXMLItem& item, bool addToLayout)
{
    // A child element without a registered creator is skipped without notice.
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem& child = *item.GetChild(i);
        if (const MXmlLoader::Creator* creator = MXmlLoader::FindCreator(child))
            creator->Create(this, child, addToLayout);
    }
}
