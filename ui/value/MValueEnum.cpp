#include "ui/value/MValueEnum.h"

#include "foundation/containers/MLocale.h"
#include "foundation/system/MThread.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/drawer/MStdNames.h"
#include "ui/value/MGuiNames.h"

#include <algorithm>

namespace {

// An enumeration's count, name of a value and value of a name (0 for a name it does not have).
struct EnumNames {
    int32_t count;
    MString (*name)(int32_t value);
    int32_t (*parse)(const MString& name);
};

template <const MEnumNameTable& table>
EnumNames TableNames()
{
    return {table.GetCount(), [](int32_t value) { return table.GetName(value); },
            [](const MString& name) { return std::max(table.Find(name), 0); }};
}

template <typename E>
EnumNames NamesOf();

template <>
EnumNames NamesOf<MStdIcon>()
{
    return TableNames<MStdIconTable>();
}
template <>
EnumNames NamesOf<MStdBitmap>()
{
    return TableNames<MStdBitmapTable>();
}
template <>
EnumNames NamesOf<MStdCursor>()
{
    return TableNames<MStdCursorTable>();
}
template <>
EnumNames NamesOf<MStdFont>()
{
    return TableNames<MStdFontTable>();
}
template <>
EnumNames NamesOf<MStdColor>()
{
    return TableNames<MStdColorTable>();
}
template <>
EnumNames NamesOf<MControlType>()
{
    return TableNames<MControlTypeTable>();
}
template <>
EnumNames NamesOf<MCaptionType>()
{
    return TableNames<MCaptionTypeTable>();
}
template <>
EnumNames NamesOf<MModalValue>()
{
    return TableNames<MModalValueTable>();
}
template <>
EnumNames NamesOf<MCheckBoxState>()
{
    return TableNames<MCheckBoxStateTable>();
}
template <>
EnumNames NamesOf<MHorizontalObjectLayout>()
{
    return {3, MHorizontalObjectLayout::GetName,
            [](const MString& name) { return int32_t(MHorizontalObjectLayout::Parse(name)); }};
}
template <>
EnumNames NamesOf<MVerticalObjectLayout>()
{
    return {3, MVerticalObjectLayout::GetName,
            [](const MString& name) { return int32_t(MVerticalObjectLayout::Parse(name)); }};
}
template <>
EnumNames NamesOf<MLocale::Language>()
{
    return {MLocale::GetLanguageTable().GetCount(),
            [](int32_t value) { return MLocale::GetName(MLocale::Language(value)); },
            [](const MString& name) { return int32_t(MLocale::ParseLanguage(name)); }};
}
template <>
EnumNames NamesOf<MLocale::Country>()
{
    return {MLocale::GetCountryTable().GetCount(),
            [](int32_t value) { return MLocale::GetName(MLocale::Country(value)); },
            [](const MString& name) { return int32_t(MLocale::ParseCountry(name)); }};
}
template <>
EnumNames NamesOf<MThread::Priority>()
{
    return {int32_t(MThread::Critical) + 1, MGetThreadPriorityName, MParseThreadPriority};
}

} // namespace

template <typename E>
MValueEnum<E>::MValueEnum(const MValueBinding<int32_t>& binding) : MValueIndexed(binding, NamesOf<E>().count)
{
}

template <typename E>
void MValueEnum<E>::LoadDefinition(MXMLItem& item)
{
    MValue::LoadDefinition(item);
    const bool hasDefault = item.HasAttribute("default");
    if (hasDefault) {
        default_ = NamesOf<E>().parse(item.GetAttribute());
        value_.Set(default_);
    }
    if (item.HasAttribute("value")) {
        value_.Set(NamesOf<E>().parse(item.GetAttribute()));
        if (!hasDefault)
            default_ = GetValue();
    }
    Clamp();
}

template <typename E>
bool MValueEnum<E>::ParseText(const MString& text)
{
    return AssignIndex(NamesOf<E>().parse(text));
}

template <typename E>
MString MValueEnum<E>::GetNameAt(int32_t index) const
{
    return NamesOf<E>().name(index);
}

template class MValueEnum<MStdIcon>;
template class MValueEnum<MStdBitmap>;
template class MValueEnum<MStdCursor>;
template class MValueEnum<MStdFont>;
template class MValueEnum<MStdColor>;
template class MValueEnum<MHorizontalObjectLayout>;
template class MValueEnum<MVerticalObjectLayout>;
template class MValueEnum<MLocale::Language>;
template class MValueEnum<MLocale::Country>;
template class MValueEnum<MThread::Priority>;
template class MValueEnum<MControlType>;
template class MValueEnum<MCaptionType>;
template class MValueEnum<MModalValue>;
template class MValueEnum<MCheckBoxState>;
