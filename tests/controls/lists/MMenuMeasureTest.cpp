/*
 * Checks how ComputeContentSize sizes a menu. Row height comes from the font or from a wrapped
 * caption, and the column count is chosen from the work area and the configured count. Sub-menu
 * arrows and check boxes add width, and the minimum visible rows set a floor on the height. Tests
 * set the work area before building and measuring, because both the column choice and the wrap
 * width depend on it.
 */
#include "tests/controls/lists/MenuTestSupport.h"

#include "graphics/stml/MSTML.h"

using namespace test;

namespace {

using MenuMeasureTest = MenuTest;

TEST_F(MenuMeasureTest, AnEmptyMenuMeasuresToTheListsOwnHeightAndTakesNoSeparator)
{
    auto menu = MakeMenu({});
    // A separator is not added to a menu without items.
    menu->AddSeparator();
    EXPECT_EQ(menu->GetItemCount(), 0);
    const int32_t height = menu->ComputeContentSize().y;
    // With no rows the height falls back to the item height times the minimum visible rows, which
    // stays positive.
    EXPECT_EQ(height, menu->GetItemHeight() * menu->GetMinVisibleRows());
    EXPECT_GT(height, 0);
}

TEST_F(MenuMeasureTest, ColumnsFollowTheWorkAreaAndTheConfiguredCount)
{
    struct Case {
        int32_t items, workWidth, workHeight, configured, columns;
    };
    // Rows of 16 pixels (the box font's line height), so 8 fit into 140; columns 23 wide.
    const Case cases[] = {
        {3, 1920, 1040, 1, 1}, {3, 1920, 1040, 2, 2}, // at least the configured count
        {20, 1920, 140, 1, 3}, {25, 1920, 140, 1, 4}, // more columns when the rows do not fit
        {25, 90, 140, 1, 3},   {25, 30, 140, 5, 1},   // never more than W / width, at least 1
    };
    for (const Case& c : cases) {
        // The work area is set before the menu is created and measured, so each case measures
        // against its own area.
        SetWorkArea(c.workWidth, c.workHeight);
        auto menu = std::make_unique<MMenu>(nullptr, MString("menu"));
        for (int32_t i = 0; i < c.items; ++i)
            menu->AddItem(new MMenuItem(MContent("abc", 0x18), i));
        menu->SetColumnCount(c.configured);
        const MPoint size = menu->ComputeContentSize();
        SCOPED_TRACE(testing::Message() << c.items << " items in " << c.workWidth << "x" << c.workHeight);
        ASSERT_EQ(menu->GetItemHeight(), 16);
        // 23 is the width of one column: the caption "abc" measured with 14 extra, plus 4.
        EXPECT_EQ(WidthOf(menu.get(), "abc", 14) + 4, 23);
        EXPECT_EQ(menu->GetColumnCount(), c.columns);
        // The list's own width (a check-box column per configured column) is measured first.
        EXPECT_EQ(size.x, std::max(c.columns * 23, c.configured * menu->GetCheckBoxColumnWidth()));
        // Rows per column are items divided by columns, rounded up. For example, 25 items in 4
        // columns give (25 - 1 + 4) / 4 = 7 rows, or 112 pixels, unless the minimum visible rows
        // ask for more.
        EXPECT_EQ(size.y, std::max((c.items - 1 + c.columns) / c.columns * 16, 16 * menu->GetMinVisibleRows()));
        // GetFlag88 reads true after each measure in these cases.
        EXPECT_TRUE(menu->GetFlag88());
    }
}

TEST_F(MenuMeasureTest, SubMenuAndCheckBoxColumnsWidenEveryColumn)
{
    auto plain = MakeMenu({"abc", "de"});
    // Width of two plain items, the base for the additions below.
    const int32_t base = plain->ComputeContentSize().x;
    auto withSub = MakeMenu({"abc", "de"});
    withSub->GetItem(1)->SetSubMenu(new MMenu(nullptr, MString()));
    // A sub-menu on one row widens the whole menu, and so every column, by 9 + 12 = 21 pixels.
    EXPECT_EQ(withSub->ComputeContentSize().x, base + 9 + 12);
    EXPECT_TRUE(withSub->HasSubMenus());
    // SetFlag87 adds one check-box column width on top of the sub-menu widening.
    withSub->SetFlag87(true);
    EXPECT_EQ(withSub->ComputeContentSize().x, base + 9 + 12 + withSub->GetCheckBoxColumnWidth());
    withSub->GetItem(1)->SetSubMenu(nullptr);
    // The menu is measured again after the sub-menu is removed, and HasSubMenus is read after that
    // measure.
    withSub->ComputeContentSize();
    EXPECT_FALSE(withSub->HasSubMenus());
}

TEST_F(MenuMeasureTest, ACaptionWiderThanTheWorkAreaWrapsToItLessTheExtraColumns)
{
    SetWorkArea(200, 1040);
    const char* text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
    auto menu = MakeMenu({"x"});
    // The second item's caption is far wider than the 200-pixel work area, so it has to wrap.
    menu->AddItem(new MMenuItem(MContent(text, 0), 2));
    // The sub-menu on the first row adds the 21 pixels of arrow width that the wrap width loses.
    menu->GetItem(0)->SetSubMenu(new MMenu(nullptr, MString()));
    const MPoint size = menu->ComputeContentSize();
    MControlDrawerScope scope(menu.get());
    int32_t used = 0;
    // The caption is wrapped at 200 - 21 = 179 pixels; used receives the width the wrapped lines
    // actually take.
    const int32_t height = MContent(text, 0).GetHeightForWidth(scope.GetDrawer(), 200 - 21, &used);
    EXPECT_GT(height, 16); // wrapped
    // The row height becomes the wrapped caption's height plus 2, so the same height applies to
    // every row.
    EXPECT_EQ(menu->GetItemHeight(), height + 2);
    // The menu is as wide as the wrapped text plus the 21 extra pixels plus 4, which keeps it
    // inside the 200-pixel area.
    EXPECT_EQ(size.x, used + 21 + 4);
    EXPECT_LE(size.x, 200);
}

TEST_F(MenuMeasureTest, ARowTallerThanTheWorkAreaStillGivesOneRowPerColumn)
{
    // Rows of 100 pixels can't fit in a 40-pixel-high area, yet each column still holds one row.
    // Three items therefore give three columns, and the height is one row.
    SetWorkArea(1920, 40);
    auto menu = MakeMenu({"a", "b", "c"});
    menu->SetItemHeight(100);
    menu->SetMinVisibleRows(1);
    const MPoint size = menu->ComputeContentSize();
    EXPECT_EQ(menu->GetColumnCount(), 3);
    EXPECT_EQ(size.y, menu->GetItemHeight());
}

} // namespace
