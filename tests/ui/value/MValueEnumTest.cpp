/*
 * Checks MValueEnum, which maps a bound int32_t index onto the names of an enumeration, and
 * MValueList, which does the same for a given array of texts. Positions from 0 to 1 round to an
 * index, and steps and bound indexes are limited to the names. Definitions and saved state are
 * read and written as XML attributes.
 */
#include "ui/value/MValueEnum.h"
#include "ui/value/MValueList.h"

#include "foundation/containers/MLocale.h"
#include "foundation/system/MThread.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "ui/value/MGuiNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <typename E>
std::unique_ptr<MValue> Enum()
{
    // Returns the base MValue so that values of different enumeration types fit in one case table;
    // each holds its own index, starting at 0.
    return std::make_unique<MValueEnum<E>>(MValueBinding<int32_t>(0));
}

template <typename E>
std::unique_ptr<MValueEnum<E>>
EnumFromDefinition(std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto value = std::make_unique<MValueEnum<E>>(MValueBinding<int32_t>(0));
    MXMLItem item(MString("value"));
    for (const auto& [name, text] : attributes)
        item.SetAttribute(MString(name), MString(text));
    // LoadDefinition reads the id, value and default attributes that the tests below put on the
    // item.
    value->LoadDefinition(item);
    return value;
}

} // namespace

TEST(MValueEnum, EveryInstanceCountsItsNames)
{
    struct Case {
        std::unique_ptr<MValue> value;
        int count;
        const char* last;
    };
    const Case cases[] = {
        {Enum<MStdIcon>(), 145, "book"},
        {Enum<MStdBitmap>(), 5, "exclamation"},
        {Enum<MStdCursor>(), 14, "hollow"},
        {Enum<MStdFont>(), 8, "large4"},
        {Enum<MStdColor>(), 5, "blue"},
        {Enum<MHorizontalObjectLayout>(), 3, nullptr},
        {Enum<MVerticalObjectLayout>(), 3, nullptr},
        {Enum<MLocale::Language>(), 142, nullptr},
        {Enum<MLocale::Country>(), 241, nullptr},
        {Enum<MThread::Priority>(), 7, nullptr},
        {Enum<MControlType>(), 22, "menubar"},
        {Enum<MCaptionType>(), 4, "large"},
        {Enum<MModalValue>(), 5, "no"},
        {Enum<MCheckBoxState>(), 3, "grayed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value->GetCount(), c.count);
        const MString first = c.value->GetText();
        EXPECT_FALSE(first.IsEmpty()) << c.count;
        // Every name reads back as its own index.
        for (int i = 0; i < c.count; ++i) {
            const MString name = c.value->GetContentAtIndex(i).GetText();
            c.value->SetText(name);
            EXPECT_EQ(c.value->GetIndex(), i) << name.ToUTF8();
        }
        if (c.last) {
            EXPECT_EQ(c.value->GetText().ToUTF8(), c.last);
        }
        // An index equal to the count lies one past the names and yields empty text.
        EXPECT_TRUE(c.value->GetContentAtIndex(c.count).GetText().IsEmpty()) << "past the names";
    }
}

TEST(MValueEnum, DefinitionReadsNames)
{
    // An unknown value name still yields the text left. Lookups ignore case, so Directory finds 47
    // and IBEAM below finds 3.
    EXPECT_EQ(EnumFromDefinition<MStdIcon>({{"value", "nosuchicon"}})->GetText().ToUTF8(), "left");
    EXPECT_EQ(EnumFromDefinition<MStdIcon>({{"value", "Directory"}})->GetValue(), 47);
    EXPECT_EQ(EnumFromDefinition<MStdIcon>({{"value", "presets"}})->GetValue(), 118);

    auto cursor
        = EnumFromDefinition<MStdCursor>({{"id", "pointer"}, {"default", "wait"}, {"value", "IBEAM"}});
    EXPECT_EQ(cursor->GetName().ToUTF8(), "pointer");
    EXPECT_EQ(cursor->GetValue(), 3);
    EXPECT_EQ(cursor->GetDefault(), 1);
    EXPECT_TRUE(cursor->SetDefault());
    EXPECT_EQ(cursor->GetText().ToUTF8(), "wait");
    EXPECT_EQ(EnumFromDefinition<MStdCursor>({{"value", "cross"}})->GetDefault(), 2)
        << "the value becomes the default";
}

TEST(MValueEnum, PositionsAndSteps)
{
    MValueEnum<MCheckBoxState> check(MValueBinding<int32_t>(0));
    // A position becomes position times the last index plus 0.5, truncated. So 0.74 gives 1.98 and
    // index 1, and 0.2 below gives 0.9 and index 0.
    EXPECT_TRUE(check.SetPosition(0.74));
    EXPECT_EQ(check.GetText().ToUTF8(), "on");
    EXPECT_FALSE(check.SetPosition(0.26)) << "0.26 * 2 + 0.5 truncates to 1 as well";
    check.SetIndex(2);
    EXPECT_DOUBLE_EQ(check.GetPosition(), 1.0);
    EXPECT_EQ(check.GetContentAtPosition(0.2).GetText().ToUTF8(), "off");
    EXPECT_EQ(check.GetContentAtPosition(0.2).GetTextFlags(), 0x18);

    MValueEnum<MCaptionType> caption(MValueBinding<int32_t>(1));
    EXPECT_EQ(caption.GetText().ToUTF8(), "small");
    // From index 1 among four names, five steps would reach 6, so the value stops at the last
    // index 3.
    EXPECT_TRUE(caption.Step(5));
    EXPECT_EQ(caption.GetText().ToUTF8(), "large") << "limited to the last name";
    EXPECT_FALSE(caption.StepAccelerated(1, 9));
    EXPECT_TRUE(caption.StepAccelerated(-2, 9)) << "the level is ignored";
    EXPECT_EQ(caption.GetValue(), 1);
    // Step counts of INT32_MIN and INT32_MAX land exactly on the two ends.
    EXPECT_TRUE(caption.Step(INT32_MIN));
    EXPECT_EQ(caption.GetValue(), 0);
    EXPECT_TRUE(caption.Step(INT32_MAX));
    EXPECT_EQ(caption.GetValue(), 3);
    caption.SetPosition(-1e300);
    EXPECT_EQ(caption.GetValue(), 0);
}

TEST(MValueEnum, StoredAndTypedByName)
{
    int32_t field = 7;
    MValueEnum<MCheckBoxState> check {MValueBinding<int32_t>(&field)};
    // The constructor clamps the bound variable itself, so 7 becomes the last index 2. That
    // clamped index is also the default restored at the end.
    EXPECT_EQ(field, 2) << "the bound index is limited to the names";
    check.SetName("state");
    MXMLItem item(MString("control"));
    check.SaveAttribute(item);
    EXPECT_EQ(item.GetAttribute(MString("state")).ToUTF8(), "grayed");

    item.SetAttribute(MString("state"), MString("On"));
    // The stored name is matched ignoring case, so On selects index 1.
    check.LoadAttribute(item);
    EXPECT_EQ(field, 1);
    EXPECT_TRUE(check.SetText("whatever")) << "an unknown name selects the first";
    EXPECT_EQ(field, 0);
    EXPECT_FALSE(check.SetText("off"));
    item.RemoveAttribute(MString("state"));
    check.SetIndex(1);
    check.LoadAttribute(item);
    EXPECT_EQ(field, 2) << "no attribute: the default";
}

TEST(MValueList, SelectsOnlyItsTexts)
{
    // 9 is the number of texts taken from MInterfaceSizeNames. The binding starts at index 0, and
    // that index is the default SetDefault restores.
    MValueList sizes(MValueBinding<int32_t>(0), MInterfaceSizeNames, 9);
    EXPECT_EQ(sizes.GetCount(), 9);
    EXPECT_TRUE(sizes.SetText("100%"));
    EXPECT_EQ(sizes.GetValue(), 2);
    EXPECT_FALSE(sizes.SetText("105%"));
    EXPECT_EQ(sizes.GetValue(), 2);
    EXPECT_FALSE(sizes.SetText("100%")) << "already selected";

    // SetValueString selects by text. 250% is the last of the nine texts, hence position 1.
    sizes.SetValueString("250%");
    EXPECT_EQ(sizes.GetValueString().ToUTF8(), "250%");
    EXPECT_DOUBLE_EQ(sizes.GetPosition(), 1.0);
    // Position 0.5 times the last index 8, plus 0.5, is 4.5, which truncates to index 4.
    EXPECT_TRUE(sizes.SetPosition(0.5));
    EXPECT_EQ(sizes.GetText().ToUTF8(), "140%");
    EXPECT_EQ(sizes.GetContentAtIndex(1).GetText().ToUTF8(), "90%");
    EXPECT_TRUE(sizes.SetDefault());
    EXPECT_EQ(sizes.GetText().ToUTF8(), "80%");

    MValueList limited(MValueBinding<int32_t>(20), MInterfaceSizeNames, 9);
    // A bound start of 20 is clamped to the last index 8, and that clamped index becomes the
    // default.
    EXPECT_EQ(limited.GetValue(), 8);
    EXPECT_EQ(limited.GetDefault(), 8);
}
