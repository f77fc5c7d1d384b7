/*
 * Converts MColorOp values to and from their text names through one name table. MParseColorOp
 * looks a name up and MGetColorOpName reads it back by index, so both depend on each name sitting
 * at the index of its enum value.
 */
#include "graphics/color/MColorOp.h"

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

namespace {

// Each name's position is its enum value, so this order must follow MColorOp: "Add" is index 7 and
// parses to MColorOp::Add.
const char* const colorOpNames[] = {"None",
                                    "Alphablend",
                                    "Modulate",
                                    "Copy",
                                    "Overlay",
                                    "Color",
                                    "Invert",
                                    "Add",
                                    "Subtract",
                                    "Lighten",
                                    "Darken",
                                    "Difference",
                                    "IncContrast",
                                    "DecContrast",
                                    "LightenByContrast",
                                    "DarkenByContrast",
                                    "AddAndOverflow"};
const MEnumNameTable colorOpTable(colorOpNames);

} // namespace

MColorOp MParseColorOp(const MString& text)
{
    if (text.IsEmpty())
        return MColorOp::Alphablend;
    const int32_t value = colorOpTable.Find(text);
    // A negative index from Find is taken as no match.
    if (value < 0)
        throw MException(MStringFormatter(TranslateText("Invalid MColorOp identifier to parse ({0})."))
                             .Arg(text)
                             .ToString());
    return MColorOp(value);
}

MString MGetColorOpName(MColorOp op)
{
    const int32_t value = int32_t(op);
    // Casts from integers can hold values outside the table, such as MColorOp(17); the check
    // returns an empty text for them instead of reading past the end.
    if (value < 0 || value >= colorOpTable.GetCount())
        return MString();
    return colorOpTable.GetName(value);
}
