#pragma once

#include "foundation/text/MString.h"

#include <cstdint>
#include <memory>

class MXMLItem;

// One draw of the randomizer over a preset document: a randomizer folder
// ("Randomizer", or "Randomizer Multi" for combinations of several presets),
// a category in it by weight, a first preset in that by weight, and a few more
// of the category's presets bred into it. The document is not changed. Uses
// the global random generator (GUI thread only).
struct MRandomPresetDraw {
    // The presets the draw chose from.
    int32_t count = 0;
    // "Randomizer Multi" was used.
    bool multi = false;
    // The category allows the owner's own step after the result is loaded.
    bool postProcess = true;
    // The bred result; null when the category had fewer than two presets.
    std::unique_ptr<MXMLItem> preset;
};

// "Probability" and the manager's suffix name the weights.
MRandomPresetDraw MDrawRandomPreset(MXMLItem& document, const MString& probabilityKey);

// How many further presets are bred into the first pick: the folder's
// "Iterations" when it has one, else a number that grows with the presets
// left; none when its "Merge" is 0.
int32_t MCountBreedingPasses(MXMLItem& folder, int32_t presetsLeft, bool multi);
