/*
 * Tests the grid layout, which places children in a fixed number of columns, filled in reading
 * order from a cursor. Column widths come from the widest child in each column, spans, free width
 * and ratio sharing. Row heights come from the tallest child, or from ratios when vertical fill is
 * on. The checks cover placement, the minimal size pass, detaching and replacing cells, XML
 * attributes and growth axes. The row gap is the style's space metric (4) and the column gap its
 * grid metric (5).
 */
#include "tests/ui/layout/LayoutTestSupport.h"

#include "foundation/xml/MXMLItem.h"
#include "ui/layout/MLayoutGrid.h"

#include <climits>
#include <string>

using namespace test;

namespace {

// Row gap 4, column gap 5.
class GridLayout : public LayoutTest {
protected:
    MLayoutGrid* Grid(int32_t columns) { return new MLayoutGrid(&owner, columns); }
    // Sets the minimal size to the own size, so the size pass counts each child at exactly its
    // given width and height.
    MControl* Add(MLayoutGrid* grid, const char* name, MPoint size, MPoint ratio)
    {
        MControl* control = Child(&owner, name, size, ratio);
        control->SetMinimalSize(size);
        grid->AddControl(control);
        return control;
    }
    // Builds a one-attribute item, passed to LoadXmlAttributes for grid settings or to
    // LoadChildXmlAttributes for per-child settings.
    static MXMLItem Attribute(const char* name, int value)
    {
        MXMLItem item(MString("control"));
        item.SetAttribute(MString(name), value);
        return item;
    }
};

// Scans rows, then columns, and returns the first cell holding the control as "(column,row)", or
// "none" when it holds none.
std::string CellOf(const MLayoutGrid& grid, const MControl* control)
{
    for (int32_t row = 0; row < grid.GetRowCount(); ++row)
        for (int32_t column = 0; column < grid.GetColumns(); ++column)
            if (grid.GetCell(column, row) == control)
                return Text(MPoint(column, row));
    return "none";
}

} // namespace

TEST_F(GridLayout, FillsCellsInReadingOrder)
{
    MLayoutGrid* grid = Grid(2);
    const char* expected[] = {"(0,0)", "(1,0)", "(0,1)", "(1,1)", "(0,2)"};
    for (const char* cell : expected)
        EXPECT_EQ(CellOf(*grid, Add(grid, cell, MPoint(10, 10), MPoint(0, 0))), cell);
    // The cursor rests on the next free cell, (1,2). The row count covers only the rows that hold
    // a control.
    EXPECT_EQ(Text(grid->GetCursor()), "(1,2)");
    EXPECT_EQ(grid->GetRowCount(), 3);
}

TEST_F(GridLayout, ColumnSpanWidensTheCellAndSkipsCovered)
{
    MLayoutGrid* grid = Grid(2);
    MControl* title = Add(grid, "title", MPoint(30, 10), MPoint(100, 0));
    MXMLItem span = Attribute("hspan", 2);
    // With hspan 2, title also covers column 1 of row 0, so the next add starts row 1.
    grid->LoadChildXmlAttributes(title, span);
    MControl* label = Add(grid, "label", MPoint(20, 10), MPoint(0, 0));
    EXPECT_EQ(CellOf(*grid, title), "(0,0)");
    EXPECT_EQ(CellOf(*grid, label), "(0,1)");
    // Column 1 holds nothing: right of a used column it takes the free width.
    EXPECT_EQ(Text(grid->Place(&owner, MRect(0, 0, 99, 99))), "(0,28,99,99)");
    // Title's ratio stretches it across both columns to 99. The returned area starts at 28 = 10 +
    // 4 + 10 + 4, each row followed by its gap.
    EXPECT_EQ(Cell(title), "(0,0,99,9)");
    EXPECT_EQ(Cell(label), "(0,14,19,23)");
}

TEST_F(GridLayout, AHugeSpanFromXmlSkipsAtMostOneRowOfCells)
{
    MLayoutGrid* grid = Grid(2);
    MControl* title = Add(grid, "title", MPoint(30, 10), MPoint(0, 0));
    MXMLItem span = Attribute("hspan", INT_MAX);
    grid->LoadChildXmlAttributes(title, span);
    // The span is bounded, so the cursor cannot run far down the grid. Only an upper bound on its
    // row is checked.
    EXPECT_LE(grid->GetCursor().y, MLayoutGrid::MaxColumns / 2 + 1);
    EXPECT_EQ(CellOf(*grid, title), "(0,0)");
}

TEST_F(GridLayout, ColumnWidths)
{
    struct Case {
        const char* what;
        int32_t areaWidth;
        const char* edit;
    };
    const Case cases[] = {
        {"labels keep the widest, edits share the rest", 300, "(65,14,299,23)"},
        {"too narrow: the edit column keeps its own width", 100, "(65,14,204,23)"},
    };
    for (const Case& c : cases) {
        // A fresh parent and grid per case keeps the cells of one case out of the next.
        MControl parent(nullptr, MString("parent"));
        auto* grid = new MLayoutGrid(&parent, 2);
        MControl* title = Child(&parent, "title", MPoint(200, 10), MPoint(0, 0));
        grid->AddControl(title);
        grid->SetSpan(title, 2, true);
        for (int32_t width : {40, 60}) {
            grid->AddControl(Child(&parent, "label", MPoint(width, 10), MPoint(0, 0)));
            grid->AddControl(Child(&parent, "edit", MPoint(10, 10), MPoint(100, 0)));
        }
        grid->Place(&parent, MRect(0, 0, c.areaWidth - 1, 99));
        // Column 0 takes the widest label, 60, so the edits start at 60 + 5 = 65. When the area is
        // too narrow, the edit column keeps 200 - 60 = 140, the spanning title's need less column
        // 0, with the gap not counted. It ends at 65 + 140 - 1 = 204, past the area.
        EXPECT_EQ(Cell(grid->GetCell(1, 1)), c.edit) << c.what;
        // The title has no ratio and keeps its own 200, whatever the area.
        EXPECT_EQ(Cell(title), "(0,0,199,9)") << c.what;
    }
}

TEST_F(GridLayout, EmptyColumnAfterAUsedOneAbsorbsFreeWidth)
{
    MLayoutGrid* grid = Grid(3);
    Add(grid, "a", MPoint(30, 10), MPoint(0, 0));
    // Leaves column 1 empty, so c lands in column 2.
    grid->AdvanceCursor();
    MControl* c = Add(grid, "c", MPoint(10, 10), MPoint(0, 0));
    grid->Place(&owner, MRect(0, 0, 99, 99));
    // Column 1 takes 100 - 30 - 10 - 2 × 5 = 50 of free width, so c starts at 30 + 5 + 50 + 5 =
    // 90.
    EXPECT_EQ(Cell(c), "(90,0,99,9)");
}

TEST_F(GridLayout, Rows)
{
    MLayoutGrid* grid = Grid(1);
    MControl* tall = Add(grid, "tall", MPoint(20, 30), MPoint(0, 0));
    MXMLItem span = Attribute("vspan", 2);
    grid->LoadChildXmlAttributes(tall, span);
    // Preset positions show whether Place moved a child: one left in place was not placed.
    tall->SetPosition(MPoint(50, 50));
    MControl* below = Add(grid, "below", MPoint(20, 10), MPoint(0, 0));
    MControl* hidden = Add(grid, "hidden", MPoint(20, 10), MPoint(0, 0));
    hidden->SetVisibleFlag(false);
    hidden->SetPosition(MPoint(70, 70));
    // Its only child spans two rows: the first row has height 0 and is skipped.
    EXPECT_EQ(Text(grid->Place(&owner, MRect(0, 0, 99, 99))), "(0,14,99,99)");
    EXPECT_EQ(Cell(tall), "(50,50,69,79)") << "not placed";
    EXPECT_EQ(Cell(below), "(0,0,19,9)");
    EXPECT_EQ(Cell(hidden), "(70,70,89,79)") << "a row of hidden children is skipped";
}

TEST_F(GridLayout, HiddenChildInAVisibleRowIsPlaced)
{
    MLayoutGrid* grid = Grid(2);
    Add(grid, "shown", MPoint(20, 10), MPoint(0, 0));
    MControl* hidden = Add(grid, "hidden", MPoint(20, 10), MPoint(0, 0));
    hidden->SetVisibleFlag(false);
    grid->Place(&owner, MRect(0, 0, 99, 99));
    // A row with a visible child is laid out in full: the hidden child gets column 1, at 20 + 5 =
    // 25.
    EXPECT_EQ(Cell(hidden), "(25,0,44,9)");
}

TEST_F(GridLayout, VerticalFill)
{
    struct Case {
        const char* what;
        int32_t areaHeight;
        const char* middle;
        const char* last;
        const char* returned;
    };
    const Case cases[] = {
        {"ratio rows share the rest, the last takes the remainder", 100, "(0,24,9,47)", "(0,52,9,99)",
         "(0,104,99,99)"},
        {"too low: ratio rows get 0 or less and are skipped", 20, "(7,7,16,16)", "(7,7,16,16)",
         "(0,24,99,19)"},
    };
    for (const Case& c : cases) {
        MControl parent(nullptr, MString("parent"));
        auto* grid = new MLayoutGrid(&parent, 1);
        MXMLItem fill = Attribute("verticalfill", 1);
        grid->LoadXmlAttributes(fill);
        MControl* rows[3];
        const int32_t ratios[] = {0, 100, 200};
        for (int32_t i = 0; i < 3; ++i) {
            rows[i] = Child(&parent, "row", MPoint(10, i == 0 ? 20 : 10), MPoint(0, ratios[i]));
            // A preset position makes a skipped row visible in the expectations.
            rows[i]->SetPosition(MPoint(7, 7));
            grid->AddControl(rows[i]);
        }
        EXPECT_EQ(Text(grid->Place(&parent, MRect(0, 0, 99, c.areaHeight - 1))), c.returned) << c.what;
        EXPECT_EQ(Cell(rows[0]), "(0,0,9,19)") << c.what;
        EXPECT_EQ(Cell(rows[1]), c.middle) << c.what;
        EXPECT_EQ(Cell(rows[2]), c.last) << c.what;
    }
}

TEST_F(GridLayout, PlasticRowsTakeTheirHeightFromTheColumns)
{
    MLayoutGrid* grid = Grid(1);
    Add(grid, "label", MPoint(50, 10), MPoint(0, 0));
    auto* text = Prepare(new AreaControl(&owner, "text", 600), MPoint(0, 0), MPoint(100, 0));
    grid->AddControl(text);
    // 600 over the column's 50 needs 12.
    EXPECT_EQ(Text(grid->Place(&owner, MRect(0, 0, 99, 99))), "(0,30,99,99)");
    // The text gets row 1: y from 10 + 4 = 14 for 12 rows, ending at 25. The returned area starts
    // after its gap at 30.
    EXPECT_EQ(Cell(text), "(0,14,49,25)");
    const MLayoutSizes sizes = Minimal(*grid, &owner);
    // The plastic text adds no width of its own, so the column's 50 comes from the label.
    EXPECT_EQ(sizes.clientMinX, 50);
    EXPECT_EQ(sizes.extentY, 10 + 4 + 12 + 4);
}

TEST_F(GridLayout, Size)
{
    MLayoutGrid* grid = Grid(2);
    for (int32_t width : {40, 60}) {
        Add(grid, "label", MPoint(width, 10), MPoint(0, 0));
        Add(grid, "edit", MPoint(50, 10), MPoint(100, 0));
    }
    MLayoutSizes sizes = Minimal(*grid, &owner);
    // The widest label, 60, then the gap of 5, then the edits' 50.
    EXPECT_EQ(sizes.clientMinX, 60 + 5 + 50);
    EXPECT_EQ(sizes.extentY, 10 + 4 + 10 + 4);
    // The row gap is reported as a top margin of 4, with none at the bottom.
    EXPECT_EQ(sizes.top, 4);
    EXPECT_EQ(sizes.bottom, 0);

    MLayoutGrid* hidden = Grid(1);
    Add(hidden, "hidden", MPoint(50, 10), MPoint(0, 0))->SetVisibleFlag(false);
    MLayoutGrid* plastic = Grid(1);
    plastic->AddControl(Prepare(new AreaControl(&owner, "text", 600), MPoint(0, 0), MPoint(100, 0)));
    // A grid with only hidden children, or only a plastic one, adds nothing to the extent or the
    // client width.
    for (MLayoutGrid* empty : {hidden, plastic}) {
        sizes = Minimal(*empty, &owner);
        EXPECT_EQ(Text(MPoint(sizes.extentY, sizes.clientMinX)), "(0,0)") << "adds nothing";
    }
}

TEST_F(GridLayout, SpanningChildWidensColumnsInSizePass)
{
    MLayoutGrid* grid = Grid(2);
    MControl* title = Add(grid, "title", MPoint(120, 10), MPoint(0, 0));
    grid->SetSpan(title, 2, true);
    Add(grid, "a", MPoint(20, 10), MPoint(0, 0));
    Add(grid, "b", MPoint(40, 10), MPoint(0, 0));
    // The columns' 60 are short by 60, shared 1 : 2 as their widths (the gap does not count).
    EXPECT_EQ(Minimal(*grid, &owner).clientMinX, 20 + 20 + 5 + 40 + 40);
}

TEST_F(GridLayout, DetachingAndReplacing)
{
    MLayoutGrid* grid = Grid(2);
    Add(grid, "a", MPoint(10, 10), MPoint(0, 0));
    MControl* b = Add(grid, "b", MPoint(10, 10), MPoint(0, 0));
    MControl* c = Add(grid, "c", MPoint(10, 10), MPoint(0, 0));
    grid->DetachControl(c);
    // c was the only control in row 1, so that row is removed and the cursor steps back to b's
    // cell (1,0).
    EXPECT_EQ(grid->GetRowCount(), 1) << "the emptied last row goes";
    EXPECT_EQ(Text(grid->GetCursor()), "(1,0)");
    // The cursor is back on b's cell: the new control replaces b and the row stays.
    MControl* d = Add(grid, "d", MPoint(10, 10), MPoint(0, 0));
    EXPECT_EQ(grid->GetCell(1, 0), d);
    EXPECT_EQ(b->GetContainingLayout(), nullptr);
    EXPECT_EQ(grid->GetRowCount(), 1);
    // The cursor moves to (0,1), but that row is not counted until a control fills it.
    EXPECT_EQ(Text(grid->GetCursor()), "(0,1)");

    grid->SetColumns(1);
    // Narrowing to one column detaches d from column 1. Row 0 stays, since a still fills it.
    EXPECT_EQ(d->GetContainingLayout(), nullptr) << "dropped columns detach their controls";
    EXPECT_EQ(grid->GetRowCount(), 1);
    grid->SetRows(3);
    EXPECT_EQ(grid->GetRowCount(), 3);
    grid->SetRows(-1);
    EXPECT_EQ(grid->GetRowCount(), 0) << "a negative count is 0";
    MControl* e = Add(grid, "e", MPoint(10, 10), MPoint(0, 0));
    // Rows were cut to 0 while the cursor stayed at (0,1). The next add recreates rows up to the
    // cursor.
    EXPECT_EQ(CellOf(*grid, e), "(0,1)") << "rows up to the cursor come back";
}

TEST_F(GridLayout, ColumnCountIsKeptWithinARow)
{
    MLayoutGrid* grid = Grid(1);
    MXMLItem many = Attribute("columns", 33);
    grid->LoadXmlAttributes(many);
    // A column count of 33 is reduced to 32.
    EXPECT_EQ(grid->GetColumns(), 32);
    MControl* last = nullptr;
    for (int32_t i = 0; i < 33; ++i)
        last = Add(grid, "c", MPoint(1, 1), MPoint(0, 0));
    // 33 adds in 32 columns wrap the last one to the start of row 1.
    EXPECT_EQ(CellOf(*grid, last), "(0,1)");
    MXMLItem none = Attribute("columns", 0);
    grid->LoadXmlAttributes(none);
    // A count of 0 is raised to 1.
    EXPECT_EQ(grid->GetColumns(), 1);
}

TEST_F(GridLayout, LargeRatiosDoNotOverflow)
{
    MLayoutGrid* grid = Grid(2);
    Add(grid, "label", MPoint(40, 10), MPoint(0, 0));
    MControl* edit = Add(grid, "edit", MPoint(50, 10), MPoint(INT_MAX - 1, 0));
    grid->Place(&owner, MRect(0, 0, 299, 99));
    // The huge ratio still yields the whole free width: the edit starts at 40 + 5 = 45 and ends at
    // 299.
    EXPECT_EQ(Cell(edit), "(45,0,299,9)");
    EXPECT_EQ(Minimal(*grid, &owner).clientMinX, 40 + 5 + 50);
}

TEST_F(GridLayout, GrowsInHeightOnlyWithVerticalFill)
{
    MLayoutGrid* grid = Grid(2);
    grid->AddControl(Prepare(new GrowingControl(&owner, MString("g")), MPoint(10, 10), MPoint(100, 100)));
    // Axis bit 1 is width and bit 2 height. Without vertical fill the grid grows in width only,
    // even though its child could grow both ways.
    EXPECT_EQ(grid->GetGrowthAxes(), 1);
    grid->SetVerticalFill(1);
    EXPECT_EQ(grid->GetGrowthAxes(), 3);
}

TEST_F(GridLayout, ColumnSpanCountAlignsColumnClasses)
{
    for (int32_t spanCount : {0, 2}) {
        MControl parent(nullptr, MString("parent"));
        auto* grid = new MLayoutGrid(&parent, 4);
        MXMLItem item = Attribute("columnspancount", spanCount);
        grid->LoadXmlAttributes(item);
        for (int32_t width : {40, 30})
            grid->AddControl(Child(&parent, "label", MPoint(width, 10), MPoint(0, 0)));
        MControl* edit = Child(&parent, "edit", MPoint(10, 10), MPoint(100, 0));
        grid->AddControl(edit);
        grid->AddControl(Child(&parent, "label", MPoint(20, 10), MPoint(0, 0)));
        // With columnspancount 2, columns 0 and 2 form one class, so the edit column takes 40, the
        // wider of the label and the edit, and ends at 119. With 0, the edit takes the free width:
        // 300 - (40 + 30 + 20 + 3 × 5) = 195, ending at 80 + 195 - 1 = 274.
        grid->Place(&parent, MRect(0, 0, 299, 99));
        // Columns 0 and 2 form a class: the edit's column takes the label column's width.
        EXPECT_EQ(Cell(edit), spanCount == 2 ? "(80,0,119,9)" : "(80,0,274,9)") << spanCount;
    }
}
