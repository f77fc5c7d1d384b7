/*
 * Maps the GUI enumerations to and from their names. Each name array lists its names in enum
 * order, so a name's index in its MEnumNameTable is the enum value. The MParse functions turn a
 * name into that value, and most of them fall back to 0. The MRead functions take a name from an
 * XML attribute and give a caller's fallback when the attribute is absent. The tables are exported
 * as well, so other code can look names up directly.
 */
#include "ui/value/MGuiNames.h"

#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"

namespace {

const char* const stdCursorNames[]
    = {"arrow",  "wait",      "cross", "ibeam", "link",    "no",      "pen",
       "eraser", "selection", "move",  "size",  "arrowud", "arrowlr", "hollow"};
const char* const captionTypeNames[] = {"none", "small", "normal", "large"};
const char* const modalValueNames[] = {"none", "ok", "cancel", "yes", "no"};
const char* const checkBoxStateNames[] = {"off", "on", "grayed"};
const char* const controlTypeNames[]
    = {"empty",       "nobackground",  "window",   "panel",    "control",     "static",
       "button",      "captionbutton", "checkbox", "tracker",  "rotator",     "knob",
       "hscrollbar",  "vscrollbar",    "edit",     "switcher", "progressbar", "listbox",
       "treecontrol", "tabset",        "menu",     "menubar"};
// Each entry sits at the index equal to its MAlignment bits, so the parsed index is the bit value
// itself: "left,top" is at 5, AlignLeft 1 | AlignTop 4, and "right,bottom" is at 10, AlignRight 2
// | AlignBottom 8.
const char* const alignmentNames[]
    = {"center,center", "left,center", "right,center",  "yyy",         "center,top",  "left,top",
       "right,top",     "xxx",         "center,bottom", "left,bottom", "right,bottom"};
const char* const editorModeNames[] = {"Sliders", "Knobs", "Buttons"};
const char* const gradientTypeNames[]
    = {"Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
       "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
const char* const cornerTypeNames[] = {"Round", "Round exterior", "Triangle", "Triangle exterior"};
const char* const inversionNames[] = {"Not inverted", "Inverted", "By the parent", "Automatic"};

// Find answers a negative value for a name it does not know; this turns that into 0, so an unknown
// name reads as the first entry: an unknown cursor name gives Arrow.
int32_t FindOrZero(const MEnumNameTable& table, const MString& name)
{
    const int32_t value = table.Find(name);
    return value < 0 ? 0 : value;
}

// GetAttribute is called without a name and only after HasAttribute has found the attribute, so
// the two calls must stay together; a present but unknown value gives 0, not the fallback.
int32_t ReadOr(MXMLItem& item, const MString& attribute, const MEnumNameTable& table, int32_t fallback)
{
    return item.HasAttribute(attribute) ? FindOrZero(table, item.GetAttribute()) : fallback;
}

} // namespace

const MEnumNameTable MStdCursorTable(stdCursorNames);
const MEnumNameTable MCaptionTypeTable(captionTypeNames);
const MEnumNameTable MModalValueTable(modalValueNames);
const MEnumNameTable MCheckBoxStateTable(checkBoxStateNames);
const MEnumNameTable MControlTypeTable(controlTypeNames);
const MEnumNameTable MAlignmentTable(alignmentNames);
const MEnumNameTable MEditorModeTable(editorModeNames);
const MEnumNameTable MGradientTypeTable(gradientTypeNames);
const MEnumNameTable MCornerTypeTable(cornerTypeNames);
const MEnumNameTable MInversionTable(inversionNames);

int32_t MParseStdCursor(const MString& name) { return FindOrZero(MStdCursorTable, name); }
int32_t MParseCaptionType(const MString& name) { return FindOrZero(MCaptionTypeTable, name); }
int32_t MParseModalValue(const MString& name) { return FindOrZero(MModalValueTable, name); }
int32_t MParseCheckBoxState(const MString& name) { return FindOrZero(MCheckBoxStateTable, name); }
int32_t MParseControlType(const MString& name) { return FindOrZero(MControlTypeTable, name); }

// An empty name gives 0, centred on both axes; any other name must be in the table, or the call
// throws an MException whose message names it.
uint8_t MParseAlignment(const MString& name)
{
    if (name.IsEmpty())
        return 0;
    const int32_t value = MAlignmentTable.Find(name);
    if (value < 0)
        throw MException(MStringFormatter(TranslateText("Invalid MAlignment identifier to parse ({0})."))
                             .Arg(name)
                             .ToString());
    return uint8_t(value);
}

// A missing attribute gives 2, the index of "Buttons"; a present one that is empty or unknown
// gives 0, "Sliders".
int32_t MReadEditorMode(MXMLItem& item, const MString& attribute)
{
    return ReadOr(item, attribute, MEditorModeTable, 2);
}

int32_t MReadGradientType(MXMLItem& item, const MString& attribute, int32_t fallback)
{
    return ReadOr(item, attribute, MGradientTypeTable, fallback);
}

int32_t MReadCornerType(MXMLItem& item, const MString& attribute, int32_t fallback)
{
    return ReadOr(item, attribute, MCornerTypeTable, fallback);
}

int32_t MReadInversion(MXMLItem& item, const MString& attribute, int32_t fallback)
{
    return ReadOr(item, attribute, MInversionTable, fallback);
}
