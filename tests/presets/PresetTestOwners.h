#pragma once

// The two kinds of preset owner, as small as the manager's tests need them:
// a named owner whose store routine asks for the preset's name, and a
// picture owner (a colour) whose presets show a bitmap preview.

#include "foundation/core/MException.h"
#include "foundation/core/MObject.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/presets/files/PresetTestSupport.h"
#include "ui/value/MContent.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

// Settings: a level. Records every element it was asked to load.
class NamedOwner : public MObject {
public:
    NamedOwner() { manager.SetOwnerAndId(this, "TestNamed"); }

    bool StorePreset(MXMLItem* preset, int32_t presetCount, MControl* parent, bool skipDialog)
    {
        if (!MAskNewPresetName(preset, presetCount, parent, skipDialog))
            return false;
        preset->SetAttribute("level", level);
        return true;
    }

    bool LoadPreset(MXMLItem* preset, int32_t)
    {
        loaded.push_back(Tree(*preset));
        if (throwOnLoad)
            throw MException("owner failed");
        if (refuse)
            return false;
        level = preset->GetAttribute("level", 0);
        return true;
    }

    // The step after a random draw.
    void Randomize() { ++postProcessed; }

    int level = 0;
    bool refuse = false;
    bool throwOnLoad = false;
    int postProcessed = 0;
    std::vector<std::string> loaded;
    MPresetManagerT<NamedOwner> manager;
};

// Settings: a colour as text in "value". Its store routine asks nothing.
class PictureOwner : public MObject {
public:
    PictureOwner() { manager.SetOwnerAndId(this, "TestPicture"); }

    bool StorePreset(MXMLItem* preset, int32_t = 0, MControl* = nullptr, bool = false)
    {
        preset->SetAttribute("value", value);
        return true;
    }

    bool LoadPreset(MXMLItem* preset, int32_t)
    {
        value = preset->GetAttribute("value", "");
        return true;
    }

    // A 48 x 24 bitmap of the colour, owned by the content.
    bool GetPresetPreview(MXMLItem* preset, MContent& content)
    {
        auto bitmap = std::make_unique<MBitmap>(48, 24);
        bitmap->Fill(MColor::FromString(preset->GetAttribute("value", "")));
        content.SetOwnedBitmap(std::move(bitmap));
        return true;
    }

    MString value;
    MPresetManagerT<PictureOwner> manager;
};

} // namespace test
