/*
 * Tests the side layouts, which stack visible children along one edge (left or right columns, top
 * or bottom rows) and return the area left over, and their client forms, which fill the whole area
 * and return an empty rectangle. Stretching children share the free length by their ratios, and
 * the last one ends at the area's edge. Cell data holds extra space after a child. Hidden children
 * are skipped, and collapsed or plastic children change the lengths used. Minimal sizes, growth
 * axes, XML spacing and invalid directions are checked as well.
 */
#include "tests/ui/layout/LayoutTestSupport.h"

#include "foundation/xml/MXMLItem.h"
#include "tests/support/ExceptionMessage.h"
#include "ui/layout/MLayoutSide.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace test;

namespace {

class SideLayouts : public LayoutTest {};

struct Expected {
    const MControl* control;
    const char* cell;
};

// Each failure names the case and the control's id.
void ExpectCells(const char* what, const std::vector<Expected>& cells)
{
    for (const Expected& e : cells)
        EXPECT_EQ(Cell(e.control), e.cell) << what << ": " << e.control->GetId().ToUTF8();
}

} // namespace

TEST_F(SideLayouts, ColumnsAndRowsShareFreeSpaceByRatio)
{
    auto* left = new MLayoutLeft(&owner);
    MControl* a = Child(&owner, "a", MPoint(30, 20), MPoint(0, 0));
    MControl* b = Child(&owner, "b", MPoint(30, 10), MPoint(0, 100));
    MControl* c = Child(&owner, "c", MPoint(30, 10), MPoint(0, 300));
    for (MControl* child : {a, b, c})
        left->AddControl(child);
    // Fixed 20 + 3 × 4, free 172: 43 and 129.
    EXPECT_EQ(Text(left->Place(&owner, MRect(0, 0, 99, 199))), "(34,0,99,199)");
    ExpectCells("left column", {{a, "(0,0,29,19)"}, {b, "(0,24,29,66)"}, {c, "(0,71,29,199)"}});

    spacing->space = 0;
    auto* row = new MLayoutHorizontal(&owner);
    MControl* d = Child(&owner, "d", MPoint(5, 10), MPoint(1, 0));
    MControl* e = Child(&owner, "e", MPoint(5, 10), MPoint(1, 0));
    MControl* f = Child(&owner, "f", MPoint(5, 10), MPoint(1, 0));
    for (MControl* child : {d, e, f})
        row->AddControl(child);
    // With no spacing, three equal ratios share 100 as 33, 33 and 34, the last taking the
    // remainder. A client layout returns an empty rectangle.
    EXPECT_EQ(Text(row->Place(&owner, MRect(0, 0, 99, 9))), "(0,0,-1,-1)");
    ExpectCells("row of three", {{d, "(0,0,32,9)"}, {e, "(33,0,65,9)"}, {f, "(66,0,99,9)"}});
}

TEST_F(SideLayouts, StackRules)
{
    struct Case {
        const char* what;
        int32_t direction;
        MRect area;
        MPoint aSize, aRatio;
        MPoint bSize, bRatio;
        int32_t aExtra;
        bool aCollapsed;
        const char* returned;
        const char* aCell;
        const char* bCell;
    };
    const Case cases[] = {
        {"extra space pushes the next child and takes free space", MLayoutSide::Left, MRect(0, 0, 99, 199),
         MPoint(30, 20), MPoint(0, 0), MPoint(30, 10), MPoint(0, 100), 10, false, "(34,0,99,199)",
         "(0,0,29,19)", "(0,34,29,199)"},
        {"collapsed in a column keeps its height", MLayoutSide::Left, MRect(0, 0, 99, 199), MPoint(30, 20),
         MPoint(0, 100), MPoint(30, 10), MPoint(0, 100), 0, true, "(34,0,99,199)", "(0,0,29,7)",
         "(0,12,29,199)"},
        {"collapsed in a row still shares", MLayoutSide::Top, MRect(0, 0, 99, 199), MPoint(20, 8),
         MPoint(100, 0), MPoint(10, 8), MPoint(100, 0), 0, true, "(0,12,99,199)", "(0,0,47,7)",
         "(52,0,99,7)"},
        {"right column", MLayoutSide::Right, MRect(0, 0, 99, 199), MPoint(30, 20), MPoint(0, 0),
         MPoint(20, 10), MPoint(0, 100), 0, false, "(0,0,65,199)", "(70,0,99,19)", "(70,24,89,199)"},
        {"bottom row", MLayoutSide::Bottom, MRect(0, 0, 99, 199), MPoint(20, 8), MPoint(0, 0), MPoint(10, 6),
         MPoint(100, 0), 0, false, "(0,0,99,187)", "(0,192,19,199)", "(24,193,99,198)"},
        {"a strip wider than the area leaves an inverted rectangle", MLayoutSide::Left, MRect(0, 0, 99, 199),
         MPoint(120, 20), MPoint(0, 0), MPoint(30, 10), MPoint(0, 100), 0, false, "(124,0,99,199)",
         "(0,0,119,19)", "(0,24,29,199)"},
        {"overfull column: stretching child at height 0, fixed ones run past", MLayoutSide::Left,
         MRect(0, 0, 99, 49), MPoint(30, 40), MPoint(0, 0), MPoint(30, 10), MPoint(0, 100), 30, false,
         "(34,0,99,49)", "(0,0,29,39)", "(0,74,29,73)"},
    };
    for (const Case& c : cases) {
        MControl parent(nullptr, MString("parent"));
        auto* layout = new MLayoutSide(&parent, c.direction);
        MControl* a = Child(&parent, "a", c.aSize, c.aRatio);
        MControl* b = Child(&parent, "b", c.bSize, c.bRatio);
        layout->AddControl(a);
        layout->AddControl(b);
        a->SetLayoutCellData(uint32_t(c.aExtra));
        if (c.aCollapsed) {
            // Only the collapsed height of 8 is used along a column. The width stays at 30.
            a->SetCollapsedSize(MPoint(0, 8));
            a->SetFlag(MControl::FlagCollapsed, true);
        }
        EXPECT_EQ(Text(layout->Place(&parent, c.area)), c.returned) << c.what;
        ExpectCells(c.what, {{a, c.aCell}, {b, c.bCell}});
    }
}

TEST_F(SideLayouts, HiddenChildrenAreLeftAlone)
{
    auto* left = new MLayoutLeft(&owner);
    MControl* a = Child(&owner, "a", MPoint(30, 20), MPoint(0, 0));
    MControl* b = Child(&owner, "b", MPoint(30, 20), MPoint(0, 0));
    left->AddControl(a);
    left->AddControl(b);
    a->SetPosition(MPoint(7, 7));
    a->SetVisibleFlag(false);
    EXPECT_EQ(Text(left->Place(&owner, MRect(0, 0, 99, 199))), "(34,0,99,199)");
    EXPECT_EQ(Cell(a), "(7,7,36,26)");
    EXPECT_EQ(Cell(b), "(0,0,29,19)") << "a hidden child takes no cell";
    b->SetVisibleFlag(false);
    // With every child hidden, the strip takes nothing and returns the whole area.
    EXPECT_EQ(Text(left->Place(&owner, MRect(0, 0, 99, 199))), "(0,0,99,199)");
    EXPECT_EQ(Minimal(*left, &owner).extentX, 0);
}

TEST_F(SideLayouts, MarginsCountOnlySpacingThatEnlarges)
{
    auto* left = new MLayoutLeft(&owner);
    left->AddControl(Child(&owner, "a", MPoint(50, 10), MPoint(0, 0)));
    // Alone, the column's 50 plus spacing 4 goes into the extent, with its spacing reported as a
    // left margin of 4.
    MLayoutSizes alone = Minimal(*left, &owner);
    EXPECT_EQ(alone.extentX, 54);
    EXPECT_EQ(alone.clientMinX, 0);
    EXPECT_EQ(alone.left, 4);
    EXPECT_EQ(alone.clientMinY, 10);

    MLayoutSizes afterTop;
    afterTop.clientMinX = 200;
    afterTop = Minimal(*left, &owner, afterTop);
    EXPECT_EQ(afterTop.extentX, 54);
    // After a layout that already needs 200 of client width, the column's 54 comes out of it (200
    // - 54 = 146). The spacing no longer enlarges anything, so the left margin is 0.
    EXPECT_EQ(afterTop.clientMinX, 146);
    EXPECT_EQ(afterTop.left, 0);
}

TEST_F(SideLayouts, NeededLengthGivesEveryStretchingChildItsExtent)
{
    auto* top = new MLayoutTop(&owner);
    MControl* a = Child(&owner, "a", MPoint(20, 10), MPoint(0, 0));
    MControl* b = Child(&owner, "b", MPoint(30, 10), MPoint(100, 0));
    MControl* c = Child(&owner, "c", MPoint(30, 10), MPoint(300, 0));
    for (MControl* child : {a, b, c}) {
        child->SetMinimalSize(child->GetSize());
        top->AddControl(child);
    }
    // b needs 30 × 400 / 100 of stretching room; fixed 20 + 3 × 4, one spacing less.
    const MLayoutSizes sizes = Minimal(*top, &owner);
    EXPECT_EQ(sizes.clientMinX, 148);
    EXPECT_EQ(sizes.extentY, 14);
    EXPECT_EQ(sizes.top, 4);
    top->Place(&owner, MRect(0, 0, 147, 99));
    // With exactly the needed 148, the stretching length is 120, and b gets 120 × 100 / 400 = 30.
    EXPECT_EQ(Cell(b), "(24,0,53,9)") << "exactly its own width";
    // c takes the remaining 90, ending at the area's edge.
    EXPECT_EQ(Cell(c), "(58,0,147,9)");
}

TEST_F(SideLayouts, ClientLayoutLeavesNothing)
{
    auto* vertical = new MLayoutVertical(&owner);
    EXPECT_EQ(Text(vertical->Place(&owner, MRect(0, 0, 99, 99))), "(0,0,-1,-1)") << "also when empty";
    MControl* a = Child(&owner, "a", MPoint(20, 10), MPoint(100, 100));
    vertical->AddControl(a);
    EXPECT_EQ(Text(vertical->Place(&owner, MRect(5, 5, 99, 99))), "(0,0,-1,-1)");
    // The single child fills the given area exactly, whatever its own size.
    EXPECT_EQ(Cell(a), "(5,5,99,99)");

    // A client control of the same owner gets the empty cell.
    MControl* client = Child(&owner, "client", MPoint(20, 10), MPoint(100, 100));
    owner.SetLayout(client);
    owner.SetFlag(MControl::FlagLayoutsCount, true);
    owner.SetSize(MPoint(100, 100));
    // UpdateRectangles lays the owner out through its layouts, with client as one of them.
    owner.UpdateRectangles();
    EXPECT_EQ(client->GetSize(), MPoint(0, 0));
}

TEST_F(SideLayouts, ClientSizeCountsPlasticExtentsAsFixed)
{
    auto* horizontal = new MLayoutHorizontal(&owner);
    auto* text = Prepare(new AreaControl(&owner, "text", 600), MPoint(0, 0), MPoint(100, 0));
    text->SetMinimalSize(MPoint(10, 20));
    MControl* a = Child(&owner, "a", MPoint(40, 10), MPoint(0, 0));
    horizontal->AddControl(text);
    horizontal->AddControl(a);
    // Row height 20 (the text's minimal height): the text needs 600 / 20 = 30.
    const MLayoutSizes sizes = Minimal(*horizontal, &owner);
    // The row is 20 high, plus spacing 4.
    EXPECT_EQ(sizes.extentY, 24);
    EXPECT_EQ(sizes.clientMinX, 30 + 40 + 4);
    // A client layout reports no top margin.
    EXPECT_EQ(sizes.top, 0);
}

TEST_F(SideLayouts, APlasticChildsBordersCountAlongTheStack)
{
    auto* vertical = new MLayoutVertical(&owner);
    auto* text = Prepare(new AreaControl(&owner, "text", 600), MPoint(0, 0), MPoint(100, 0));
    // A border of 5 above and below the text adds to its length in the column.
    text->SetLayoutBorder(MPoint(0, 5));
    MControl* b = Child(&owner, "b", MPoint(60, 10), MPoint(0, 0));
    MControl* c = Child(&owner, "c", MPoint(60, 10), MPoint(0, 100));
    for (MControl* child : {static_cast<MControl*>(text), b, c})
        vertical->AddControl(child);
    // The text is 600 / 60 = 10 high and 20 with its borders; the stretching c
    // gets what is left: 100 + 4 - (20 + 10 + 3 × 4) = 62, ending at the area's edge.
    vertical->Place(&owner, MRect(0, 0, 59, 99));
    // The text's cell is 5..14 inside its borders, so b starts at 5 + 10 + 5 + 4 = 24.
    ExpectCells("column", {{text, "(0,5,59,14)"}, {b, "(0,24,59,33)"}, {c, "(0,38,59,99)"}});
}

TEST_F(SideLayouts, SinglePlasticChildIsSizedFromTheArea)
{
    auto* left = new MLayoutLeft(&owner);
    auto* text = Prepare(new AreaControl(&owner, "text", 1200), MPoint(0, 0), MPoint(100, 100));
    left->AddControl(text);
    // 1200 over a height of 40 needs a width of 30.
    EXPECT_EQ(Text(left->Place(&owner, MRect(0, 0, 99, 39))), "(34,0,99,39)");
    EXPECT_EQ(text->GetMinimalSize().x, 30);
    EXPECT_EQ(Cell(text), "(0,0,29,39)");

    owner.SetMinClientSizeY(60);
    const MLayoutSizes sizes = Minimal(*left, &owner);
    // 1200 / 60 = 20, so the extent becomes 20 + 4 = 24.
    EXPECT_EQ(text->GetMinimalSize().x, 20) << "the minimal pass uses the owner's minimal client height";
    EXPECT_EQ(sizes.extentX, 24);
}

TEST_F(SideLayouts, SpaceFromXmlAndInvalidDirection)
{
    auto* left = new MLayoutLeft(&owner);
    MControl* a = Child(&owner, "a", MPoint(30, 20), MPoint(100, 0));
    left->AddControl(a);
    MXMLItem item(MString("control"));
    item.SetAttribute(MString("space"), -3);
    left->LoadChildXmlAttributes(a, item);
    // Negative space is stored in the unsigned cell data and comes back intact when read as
    // signed.
    EXPECT_EQ(int32_t(a->GetLayoutCellData()), -3);

    MLayoutSide odd(nullptr, 7);
    MControl* b = Child(&owner, "b", MPoint(30, 20), MPoint(100, 0));
    odd.AddControl(b);
    // Direction 7 is not one of the side directions, and both placing and sizing throw.
    EXPECT_EQ(ExceptionMessage([&] { odd.Place(&owner, MRect(0, 0, 9, 9)); }),
              "Invalid side-layout direction.");
    MLayoutSizes sizes;
    EXPECT_EQ(ExceptionMessage([&] { odd.ComputeCurrentSize(&owner, sizes); }),
              "Invalid side-layout direction.");
}

TEST_F(SideLayouts, GrowthFollowsStretchingChildrenAcrossTheStrip)
{
    struct Case {
        const char* what;
        int32_t kind; // 0 left, 1 top, 2 horizontal
        MPoint ratio;
        bool visible;
        uint8_t axes;
    };
    const Case cases[] = {
        {"a column grows in width", 0, MPoint(100, 100), true, 1},
        {"a column without a width ratio", 0, MPoint(0, 100), true, 0},
        {"a row grows in height", 1, MPoint(100, 100), true, 2},
        {"a hidden child does not count", 1, MPoint(100, 100), false, 0},
        {"a client layout grows both ways", 2, MPoint(100, 100), true, 3},
        {"a client layout, height only", 2, MPoint(0, 100), true, 2},
    };
    for (const Case& c : cases) {
        MControl parent(nullptr, MString("parent"));
        MLayout* layout = c.kind == 0 ? static_cast<MLayout*>(new MLayoutLeft(&parent))
            : c.kind == 1             ? static_cast<MLayout*>(new MLayoutTop(&parent))
                                      : new MLayoutHorizontal(&parent);
        MControl* child = Prepare(new GrowingControl(&parent, MString("g")), MPoint(10, 10), c.ratio);
        child->SetVisibleFlag(c.visible);
        layout->AddControl(child);
        // Axis bit 1 is width and bit 2 height. A strip grows only across itself, a client layout
        // in every axis its visible stretching children have a ratio in.
        EXPECT_EQ(layout->GetGrowthAxes(), c.axes) << c.what;
    }
}

TEST_F(SideLayouts, LargeRatiosDoNotOverflow)
{
    auto* left = new MLayoutLeft(&owner);
    MControl* a = Child(&owner, "a", MPoint(30, 20), MPoint(0, INT32_MAX));
    MControl* b = Child(&owner, "b", MPoint(30, 20), MPoint(0, INT32_MAX));
    for (MControl* child : {a, b}) {
        child->SetMinimalSize(MPoint(30, 20));
        left->AddControl(child);
    }
    left->Place(&owner, MRect(0, 0, 99, 199));
    // Equal huge ratios still split 200 + 4 - 2 × 4 = 196 into 98 each.
    EXPECT_EQ(Cell(a), "(0,0,29,97)");
    EXPECT_EQ(Cell(b), "(0,102,29,199)");
    // The huge ratios do not raise the minimal height above the two own heights and one spacing.
    EXPECT_EQ(Minimal(*left, &owner).clientMinY, 20 + 20 + 4);
}
