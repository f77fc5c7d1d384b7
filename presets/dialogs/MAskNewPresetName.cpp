/*
 * Asks for a new preset's name and description through a replaceable two-field entry, and gives a
 * preset's caption. A function set with MSetAskForTextAndInformation lives in a function-local
 * static and is used in place of the text edit dialog. MAskNewPresetName asks again until the name
 * is non-empty and only then writes "name" and "info".
 */
#include "presets/dialogs/MAskNewPresetName.h"

#include "controls/dialogs/MEditTextDialog.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/value/MContent.h"

namespace {

MAskForTextAndInformationFunction& AskFunction()
{
    static MAskForTextAndInformationFunction function;
    return function;
}

} // namespace

void MSetAskForTextAndInformation(MAskForTextAndInformationFunction function)
{
    AskFunction() = std::move(function);
}

bool MAskNewPresetName(MXMLItem* preset, int32_t presetCount, MControl* parent, bool skipDialog)
{
    if (skipDialog)
        return true;
    // The proposed name uses the count plus one, added in 64 bits so the largest int32 count
    // cannot overflow: with 3 presets it is "Preset 4".
    MString name = TranslateText("Preset ") + MString::FromInt64(int64_t(presetCount) + 1);
    MString info = preset->GetAttribute("info", "");
    const MContent prompt(TranslateText("Enter name of the new preset"), 0x18);
    do {
        const bool confirmed = AskFunction()
            ? AskFunction()(prompt, name, parent, MCharFilter::AllFilter(), "Information", info)
            : MEditTextDialog::AskForTextAndInfo(prompt, name, "Information", info, true, parent, MString(),
                                                 &MCharFilter::AllFilter());
        if (!confirmed)
            return false;
    } while (name.IsEmpty());
    preset->SetAttribute("name", name);
    preset->SetAttribute("info", info);
    return true;
}

bool MGetPresetCaption(MXMLItem* preset, MContent& content)
{
    if (!preset->HasAttribute("name"))
        return false;
    const MString name = preset->GetAttribute();
    content = MContent(name.IsEmpty() ? MString("Unnamed preset") : name, 0x18);
    return true;
}
