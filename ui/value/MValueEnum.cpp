/*
 * Defines the constructor of each enumeration value by handing MValueIndexed a name count and two
 * plain functions, one that names a value and one that parses a name. Most enumerations draw both
 * functions from their name table through TableNames. The object layouts, languages, countries and
 * thread priorities supply their own functions instead.
 */
#include "ui/value/MValueEnum.h"

#include "foundation/containers/MLocale.h"
#include "foundation/system/MThread.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/drawer/MStdNames.h"
#include "ui/value/MGuiNames.h"

#include <algorithm>

namespace {

// The table is a template argument, so the lambdas need no capture and still convert to the plain
// function pointers that MValueEnumNames holds.
template <const MEnumNameTable& table>
MValueEnumNames TableNames()
{
    // std::max turns any negative result of Find into index 0, the first name.
    return {table.GetCount(), [](int32_t value) { return table.GetName(value); },
            [](const MString& name) { return std::max(table.Find(name), 0); }};
}

} // namespace

template <>
MValueEnum<MStdIcon>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MStdIconTable>())
{
}

template <>
MValueEnum<MStdBitmap>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MStdBitmapTable>())
{
}

template <>
MValueEnum<MStdCursor>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MStdCursorTable>())
{
}

template <>
MValueEnum<MStdFont>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MStdFontTable>())
{
}

template <>
MValueEnum<MStdColor>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MStdColorTable>())
{
}

template <>
MValueEnum<MControlType>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MControlTypeTable>())
{
}

template <>
MValueEnum<MCaptionType>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MCaptionTypeTable>())
{
}

template <>
MValueEnum<MModalValue>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MModalValueTable>())
{
}

template <>
MValueEnum<MCheckBoxState>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, TableNames<MCheckBoxStateTable>())
{
}

// The layout has a fixed count of three names, and Parse's result is cast straight to an index.
template <>
MValueEnum<MHorizontalObjectLayout>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, {3, MHorizontalObjectLayout::GetName, [](const MString& name) {
                               return int32_t(MHorizontalObjectLayout::Parse(name));
                           }})
{
}

template <>
MValueEnum<MVerticalObjectLayout>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, {3, MVerticalObjectLayout::GetName, [](const MString& name) {
                               return int32_t(MVerticalObjectLayout::Parse(name));
                           }})
{
}

// The count comes from the language table, and each index is cast back to a Language so it can be
// named.
template <>
MValueEnum<MLocale::Language>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding,
                 {MLocale::GetLanguageTable().GetCount(),
                  [](int32_t value) { return MLocale::GetName(MLocale::Language(value)); },
                  [](const MString& name) { return int32_t(MLocale::ParseLanguage(name)); }})
{
}

// The count comes from the country table; names and parsing go through the Country overloads.
template <>
MValueEnum<MLocale::Country>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding,
                 {MLocale::GetCountryTable().GetCount(),
                  [](int32_t value) { return MLocale::GetName(MLocale::Country(value)); },
                  [](const MString& name) { return int32_t(MLocale::ParseCountry(name)); }})
{
}

// The count is Critical plus one, so indexes 0 through Critical are kept by the clamp.
template <>
MValueEnum<MThread::Priority>::MValueEnum(const MValueBinding<int32_t>& binding)
    : MValueEnum(binding, {int32_t(MThread::Critical) + 1, MGetThreadPriorityName, MParseThreadPriority})
{
}
