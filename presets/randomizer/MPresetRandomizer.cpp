/*
 * Draws one random preset from a preset document and breeds further presets into it. A randomizer
 * folder is chosen first, then a category in it by weight, then a first preset (by weight when the
 * presets carry one, otherwise uniformly). MCountBreedingPasses then says how many more presets
 * are mixed in. Each preset used is decoded and removed from the working list, so none is used
 * twice.
 */
#include "presets/randomizer/MPresetRandomizer.h"

#include "foundation/system/MRandom.h"
#include "foundation/xml/MXMLItem.h"
#include "presets/files/MPresetManagerBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ItemList = MPresetManagerBase::ItemList;

// A negative weight counts as 0, so the walk below always ends on an item.
int64_t WeightOf(MXMLItem& item, const MString& key) { return std::max(0, item.GetAttribute(key, 100)); }

// The first item at which the draw, less the weights walked so far, is at
// most 0: an item of weight 0 is chosen only when it comes first and the draw is 0.
int32_t PickByWeight(const ItemList& items, const MString& key)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < items.GetCount(); ++i)
        sum += WeightOf(*items.GetItem(i), key);
    // A zero sum, from an empty list or all weights 0, leaves rest at 0 and picks the first item.
    // The cap keeps MRandomIndex within int32_t. Weights 100, 0, 300 with a draw of 150:
    // 150−100=50, 50−0=50, 50−300≤0, so index 2.
    int64_t rest
        = sum > 0 ? MRandomIndex(int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()))) : sum;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        rest -= WeightOf(*items.GetItem(i), key);
        if (rest <= 0)
            return i;
    }
    // Reached only for an empty list, giving −1; both callers here pass non-empty lists.
    return items.GetCount() - 1;
}

MXMLItem* ChooseRandomizerFolder(MXMLItem& document, bool& multi)
{
    MXMLItem* folder = document.FindSubItem("Directory", "Name", "Randomizer");
    // With no "Randomizer" folder, or on a random bit, "Randomizer Multi" wins when present;
    // otherwise the result stays "Randomizer", or null.
    if (!folder || MRandomBit()) {
        if (MXMLItem* combinations = document.FindSubItem("Directory", "Name", "Randomizer Multi")) {
            folder = combinations;
            multi = true;
        }
    }
    return folder;
}

MXMLItem& ChooseSourceFolder(MXMLItem& document, MXMLItem* randomizer, const MString& key, bool& postProcess)
{
    // Without any randomizer folder the whole document is the pool.
    if (!randomizer)
        return document;
    ItemList categories;
    for (int32_t i = 0; i < randomizer->GetChildCount(); ++i)
        if (randomizer->GetChild(i)->GetName() == "Directory")
            categories.Add(randomizer->GetChild(i));
    // A randomizer folder without subfolders is itself the pool.
    if (categories.IsEmpty())
        return *randomizer;
    MXMLItem& category = *categories.GetItem(PickByWeight(categories, key));
    postProcess = category.GetAttribute("AllowPostProcessing", 1) != 0;
    return category;
}

// Takes the preset at the position out of the list as a document of its own.
std::unique_ptr<MXMLItem> TakeDecoded(ItemList& presets, int32_t position)
{
    // Decoded before removal, because removal drops the list's pointer to it.
    auto decoded = std::make_unique<MXMLItem>();
    MPresetManagerBase::DecodeStoredPreset(*presets.GetItem(position), *decoded);
    presets.RemoveAt(position);
    return decoded;
}

} // namespace

int32_t MCountBreedingPasses(MXMLItem& folder, int32_t presetsLeft, bool multi)
{
    if (folder.GetAttribute("Merge", 1) == 0)
        return 0;
    // Taken as stored, unclamped; a value of 0 or below means no breeding.
    if (folder.HasAttribute("Iterations"))
        return folder.GetAttribute().ToInt();
    // For 4 left, 2 is raised to 3; for 20 left, 10 is cut to 8; for 1 left, the result is 1.
    if (multi)
        return std::clamp(presetsLeft / 2, std::min(3, presetsLeft), 8);
    // For 10 left, 10^0.4≈2.5 gives 2; for 200 left, ≈8.3 is cut to 7.
    return std::clamp(int32_t(std::pow(double(presetsLeft), 0.4)), 1, 7);
}

MRandomPresetDraw MDrawRandomPreset(MXMLItem& document, const MString& probabilityKey)
{
    MRandomPresetDraw draw;
    MXMLItem* randomizer = ChooseRandomizerFolder(document, draw.multi);
    MXMLItem& source = ChooseSourceFolder(document, randomizer, probabilityKey, draw.postProcess);

    ItemList presets;
    MPresetManagerBase::CollectPresets(source, presets, false);
    draw.count = presets.GetCount();
    // The count is still reported when no preset is made.
    if (draw.count < 2)
        return draw;

    // Only the first preset decides whether weights are used.
    const bool weighted = presets.GetItem(0)->HasAttribute(probabilityKey);
    draw.preset
        = TakeDecoded(presets, weighted ? PickByWeight(presets, probabilityKey) : MRandomIndex(draw.count));
    const int32_t passes = MCountBreedingPasses(source, presets.GetCount(), draw.multi);
    for (int32_t pass = 0; pass < passes && !presets.IsEmpty(); ++pass) {
        const std::unique_ptr<MXMLItem> mate = TakeDecoded(presets, MRandomIndex(presets.GetCount()));
        draw.preset->Mix(*mate);
        MPresetManagerBase::CopySharedAttributeValues(*mate, *draw.preset);
    }
    MPresetManagerBase::CopySharedAttributeValues(source, *draw.preset);
    draw.preset->GetOrAddSubItem("ActivePreset")->SetAttribute("Edit", "1");
    return draw;
}
