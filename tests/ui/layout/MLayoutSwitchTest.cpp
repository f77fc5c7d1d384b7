/*
 * Tests the switch layout, which shows one chosen child of a pages control at a time. The fixture
 * puts a counting layout and a switch layout on the same pages control, then adds three children
 * of different sizes to the switch. The tests check which children are visible after Select, how
 * many layout passes pages gets, where Place puts the first visible child and what area it
 * returns, and that the minimal size also counts hidden children.
 */
#include "tests/ui/layout/LayoutTestSupport.h"

#include "ui/layout/MLayoutSwitch.h"

using namespace test;

namespace {

// Counts the layout passes of its control.
class CountingLayout : public MLayout {
public:
    using MLayout::MLayout;
    int32_t places = 0;
    MRect Place(MControl*, MRect rect) override
    {
        // Each call is one layout pass of pages, so one Select must raise this by exactly one.
        ++places;
        // Returning the rect unchanged means this layout uses none of the area, so the area is
        // left to the switch layout.
        return rect;
    }
};

class SwitchLayout : public LayoutTest {
protected:
    SwitchLayout()
    {
        window = MakeWindow("w", MPoint(200, 100));
        window->SetFlag(MControl::FlagLayoutEnabled, true);
        pages = Child(window.get(), "pages", MPoint(100, 80), MPoint(100, 100));
        counter = new CountingLayout(pages);
        layout = new MLayoutSwitch(pages);
        // The sizes 20x10, 40x30 and 10x50 differ, so c's height of 50 is the largest, and the
        // size test depends on that.
        a = Child(pages, "a", MPoint(20, 10), MPoint(0, 0));
        b = Child(pages, "b", MPoint(40, 30), MPoint(0, 0));
        c = Child(pages, "c", MPoint(10, 50), MPoint(0, 0));
        for (MControl* page : {a, b, c})
            layout->AddControl(page);
    }

    std::unique_ptr<MControl> window;
    MControl* pages = nullptr;
    CountingLayout* counter = nullptr;
    MLayoutSwitch* layout = nullptr;
    MControl *a = nullptr, *b = nullptr, *c = nullptr;
};

} // namespace

TEST_F(SwitchLayout, SelectShowsOneChildAndLaysOutOnce)
{
    // A ratio of 100 on both axes makes b fill the pages area, which the last check of this test
    // compares.
    b->SetLayoutRatio(MPoint(100, 100));
    layout->Select(b);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(c->IsVisible());
    EXPECT_EQ(counter->places, 1);
    EXPECT_EQ(Cell(b), Text(pages->GetFullLayoutArea())) << "over the whole area";

    // Selecting null hides every child but still causes a layout pass, so the count goes to 2.
    layout->Select(nullptr);
    EXPECT_FALSE(a->IsVisible() || b->IsVisible() || c->IsVisible());
    EXPECT_EQ(counter->places, 2);
    EXPECT_EQ(Text(layout->Place(pages, MRect(0, 0, 9, 9))), "(0,0,9,9)") << "nothing shown, nothing taken";
}

TEST_F(SwitchLayout, FirstVisibleChildIsPlaced)
{
    a->SetVisibleFlag(false);
    // With a hidden, b is the first visible child, and it takes the whole rect, leaving the empty
    // (0,0,-1,-1). b keeps its 40x30 size and is centred vertically in the 80-high area: (80 - 30)
    // / 2 = 25, with a bottom of 25 + 30 - 1 = 54.
    EXPECT_EQ(Text(layout->Place(pages, MRect(0, 0, 99, 79))), "(0,0,-1,-1)");
    EXPECT_EQ(Cell(b), "(0,25,39,54)") << "kept size, left and centred";
    EXPECT_EQ(Cell(c), "(0,0,9,49)") << "not placed";
}

TEST_F(SwitchLayout, SizeIsTheLargestChildHiddenOnesIncluded)
{
    // a and c are hidden, yet c's height of 50 still sets the minimal height below.
    a->SetVisibleFlag(false);
    c->SetVisibleFlag(false);
    auto* text = Prepare(new AreaControl(pages, "text", 2000), MPoint(0, 0), MPoint(100, 100));
    layout->AddControl(text);
    // Height 50 from c; the text needs 2000 / 50 = 40 in it.
    const MLayoutSizes sizes = Minimal(*layout, pages);
    EXPECT_EQ(sizes.clientMinX, 40);
    EXPECT_EQ(sizes.clientMinY, 50);
    EXPECT_EQ(sizes.extentX, 0);
    EXPECT_EQ(sizes.extentY, 0);
}
