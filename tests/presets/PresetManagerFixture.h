#pragma once

// A preset file for a test owner's manager, written into the sandbox's
// per-user data folder, and recorders of what the manager shows and fires.

#include "foundation/events/MEvent.h"
#include "presets/manager/MPresetsButtonDisplay.h"
#include "tests/presets/PresetTestOwners.h"
#include "ui/value/MContent.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test {

inline std::filesystem::path PresetFileOf(const MPresetManagerBase& manager)
{
    return U8(manager.GetPresetFilePath());
}

// Writes the preset file of the manager: the declaration and a root around the body.
inline void WritePresetFile(const MPresetManagerBase& manager, const std::string& body,
                            const std::string& rootAttributes = "")
{
    WriteFileBytes(PresetFileOf(manager),
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<presets" + rootAttributes + ">" + body
                       + "</presets>\n");
}

// The senders of every firing of the events it is added to.
struct EventLog : MEventTarget {
    void On(MOnNotifyParams* params) { senders.push_back(params->sender); }
    std::vector<MObject*> senders;
};

// The captions the manager gave its presets button: the text, and whether an icon came with it.
struct ButtonLog : MPresetsButtonDisplay {
    void ShowPresetCaption(const MContent& caption) override
    {
        captions.push_back(
            U8(caption.GetText())
            + (caption.GetData().imageKind == MContentData::KindStdIcon && caption.GetData().imageId != 0
                   ? "+icon"
                   : ""));
    }
    std::vector<std::string> captions;
};

} // namespace test
