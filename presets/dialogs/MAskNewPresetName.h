#pragma once

#include "foundation/text/MCharFilter.h"
#include "foundation/text/MString.h"

#include <cstdint>
#include <functional>

class MContent;
class MControl;
class MXMLItem;

// Asks for the name and description of a new preset ("Preset " and the count
// plus one proposed, the preset's "info" as description), again while the
// name is left empty; on OK sets "name" and "info". False when cancelled;
// true at once, the preset untouched, with the skip flag.
bool MAskNewPresetName(MXMLItem* preset, int32_t presetCount, MControl* parent, bool skipDialog);

// The caption of a preset entry: its name, "Unnamed preset" for an empty
// one; false, the content unchanged, when it has no "name".
bool MGetPresetCaption(MXMLItem* preset, MContent& content);

// The modal two-field text entry (prompt, text, parent, the characters the
// text accepts, the second field's label and text): true on OK with both
// texts stored. Unless one is set here (tests script their answers this
// way), it is the text edit dialog with OK and Cancel.
using MAskForTextAndInformationFunction = std::function<bool(
    const MContent& prompt, MString& text, MControl* parent, const MCharFilter::Interface& filter,
    const MString& secondLabel, MString& secondText)>;
void MSetAskForTextAndInformation(MAskForTextAndInformationFunction function);
