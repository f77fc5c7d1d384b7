/*
 * Checks menu items in four areas: the STML markup built for an icon caption or a
 * title-and-description caption, with and without an icon; the defaults of a constructed item; the
 * separator line a menu appends; and how a menu's XML turns into items and owned sub-menus. Each
 * test builds items or a menu through the shared MenuTest fixture and compares only state the menu
 * exposes.
 */
#include "tests/controls/lists/MenuTestSupport.h"

#include "graphics/stml/MSTML.h"

using namespace test;

namespace {

using MenuItemTest = MenuTest;

TEST_F(MenuItemTest, CaptionsAreTheIconTemplatesWithOrWithoutTheIcon)
{
    // The leading row and icon cell that every expected string starts with; the cases differ only
    // in the image tag and the text cell after it.
    const std::string cell = "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                             "fillalpha=50 padding=3><center>";
    struct Case {
        MString markup;
        std::string expected;
    };
    // An icon of -1 drops the img tag but keeps the empty centred cell, so the text stays in its
    // column. The description form adds autosize=1 to the text cell and puts the title in bold
    // above a paragraph break.
    const Case cases[] = {
        {MMenuItemIconMarkup(MString("Copy"), MStdIcon::Right),
         cell + "<img icon=right align=center valign=center></center></td><td valign=center><left>Copy</td></tr>"},
        {MMenuItemIconMarkup(MString("Copy"), MStdIcon(-1)),
         cell + "</center></td><td valign=center><left>Copy</td></tr>"},
        {MMenuItemDescriptionMarkup(MString("T"), MString("D"), MStdIcon::Left),
         cell + "<img icon=left align=center valign=center></center></td><td valign=center autosize=1><left><b>T</b><p>D"
                "</td></tr>"},
        {MMenuItemDescriptionMarkup(MString("T"), MString("D"), MStdIcon(-1)),
         cell + "</center></td><td valign=center autosize=1><left><b>T</b><p>D</td></tr>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.markup.ToUTF8(), c.expected);
    // A constructed item keeps the given id, reports the feature value shown, and has a caption
    // with zero borders and a parsed STML document.
    MMenuItem item(MString("Copy"), MStdIcon::Right, 7);
    EXPECT_EQ(item.GetId(), 7);
    EXPECT_EQ(item.GetFeatures(), 0x24);
    EXPECT_EQ(item.caption.GetData().borderX, 0);
    EXPECT_EQ(item.caption.GetData().borderY, 0);
    EXPECT_NE(item.caption.GetData().stml, nullptr);
}

TEST_F(MenuItemTest, ASeparatorFollowsOnlyAnItemAndIsADisabledLine)
{
    // MakeMenu with one caption gives one item, so the separator is the second entry.
    auto menu = MakeMenu({"a"});
    menu->AddSeparator();
    ASSERT_EQ(menu->GetItemCount(), 2);
    MMenuItem* line = menu->GetItem(1);
    // The separator can't be chosen: it is disabled, has id 0 and caption alignment 1, and still
    // carries STML for its line.
    EXPECT_FALSE(line->IsEnabled());
    EXPECT_EQ(line->GetId(), 0);
    EXPECT_EQ(line->caption.GetAlignment(), 1);
    EXPECT_NE(line->caption.GetData().stml, nullptr);
}

TEST_F(MenuItemTest, AnItemDeletesTheSubMenuItOwnsWhenReplaced)
{
    MMenuItem item(MContent("a", 0x18), 1);
    item.SetSubMenu(new MMenu(nullptr, MString("one")));
    item.SetSubMenu(new MMenu(nullptr, MString("two"))); // the first one is deleted (the sanitizer checks)
    EXPECT_EQ(item.GetSubMenu()->GetId().ToUTF8(), "two");
    // Passing null detaches the current sub-menu, so HasSubMenu turns false.
    item.SetSubMenu(nullptr);
    EXPECT_FALSE(item.HasSubMenu());
}

TEST_F(MenuItemTest, NestedItemElementsBecomeOwnedSubMenus)
{
    MXMLItem element;
    // The second item has an icon name that matches no icon and no id. The third holds a child
    // item of its own, which becomes a sub-menu with its own column count.
    ParseElement(element, "<menu columncount=\"2\">"
                          "<item text=\"Open\" icon=\"left\" id=\"3\"/>"
                          "<item text=\"Odd\" icon=\"nosuchicon\"/>"
                          "<item text=\"More\" id=\"4\" columncount=\"3\">"
                          "<item text=\"Deep\" id=\"40\"/></item>"
                          "</menu>");
    MMenu menu(nullptr, MString("menu"));
    menu.LoadXmlAttributes(element);
    ASSERT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetColumnCount(), 2);
    EXPECT_EQ(menu.GetItem(0)->GetId(), 3);
    EXPECT_NE(menu.GetItem(0)->caption.GetData().stml, nullptr);
    // The unknown icon name doesn't reject the item; with no id attribute the id is 0, and with no
    // child items there is no sub-menu.
    EXPECT_EQ(menu.GetItem(1)->GetId(), 0);
    EXPECT_FALSE(menu.GetItem(1)->HasSubMenu());
    MMenu* sub = menu.GetItem(2)->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetColumnCount(), 3);
    ASSERT_EQ(sub->GetItemCount(), 1);
    EXPECT_EQ(sub->GetItem(0)->GetId(), 40);
}

} // namespace
