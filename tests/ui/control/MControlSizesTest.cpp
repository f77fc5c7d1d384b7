/*
 * Tests how MControl derives its sizes. The cases cover minimal client sizes scaled by the style,
 * plastic controls that trade one extent for the other, and windows grown by a layout. They also
 * cover size resets, collapsing and expanding panels, placement in a layout cell, layout lists and
 * spacing, and the size computers layouts use. Small subclasses in the anonymous namespace give
 * fixed or area-keeping plastic answers and fixed growth axes, so the expected sizes can be worked
 * out by hand. The table-driven tests build a fresh control for each row, so no state carries over
 * between rows.
 */
#include "tests/ui/control/ControlTestSupport.h"

#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/layout/MLayout.h"

#include <algorithm>
#include <limits>

using namespace test;

namespace {

class MControlSizes : public UiTest {};

// Trades width for height: 20 wide for any height and 20 high for any width.
class PlasticControl : public MControl {
public:
    using MControl::MControl;
    // Both arguments are ignored, so the answer is 20 whichever axis is asked about.
    int32_t ComputePlasticSize(bool, int32_t) override { return 20; }
};

// Keeps its client area at 2000: the other extent is 2000 divided by the given one, rounded up.
class AreaKeepingControl : public MControl {
public:
    using MControl::MControl;
    int32_t ComputePlasticSize(bool, int32_t given) override
    {
        // This is ceiling division. A given extent of 12 yields (2000 + 11) / 12 = 167, and 10
        // yields 2009 / 10 = 200. The std::max keeps a given 0 from dividing by zero.
        return (2000 + given - 1) / std::max(given, 1);
    }
};

// A layout that lets its owner grow in the axes given.
class GrowingLayout : public MLayout {
public:
    GrowingLayout(MControl* parent, uint8_t axes) : MLayout(parent), axes_(axes) {}
    // The value is returned unchanged. The test below passes 1 for growth in x only.
    uint8_t GetGrowthAxes() override { return axes_; }

private:
    uint8_t axes_;
};

} // namespace

TEST_F(MControlSizes, MinimalClientSizeIsScaled)
{
    // A resizeX of 1.5 scales only the x minimum: 100 becomes 150, while the y minimum of 30 stays
    // as it is.
    style->resizeX = 1.5;
    MControl control(nullptr, MString("c"));
    control.SetMinClientSizeX(100);
    control.SetMinClientSizeY(30);
    control.RecomputeSizes();
    EXPECT_EQ(control.GetMinimalSize(), MPoint(150, 30));
    EXPECT_EQ(control.GetSize(), MPoint(150, 30)) << "flag 32 grows the size to the minimal size";
}

TEST_F(MControlSizes, PlasticClientTieGoesToHeightForWidth)
{
    MControl parent(nullptr, MString("parent"));
    auto* client = new PlasticControl(&parent, MString("client"));
    client->SetPlastic(true);
    // With auto-detection and growing to the minimum off, the minimal size stays exactly (10, 10),
    // so only the plastic answer of 20 changes it.
    client->SetAutoDetectMinimalSize(false);
    client->SetFlag(MControl::FlagGrowToMinimal, false);
    client->SetMinimalSize(MPoint(10, 10));
    parent.SetLayout(client);
    parent.RecomputeSizes();
    // Width for height gives (20, 10), height for width (10, 20): both grow by 30.
    EXPECT_EQ(parent.GetMinimalSize(), MPoint(10, 20));
}

TEST_F(MControlSizes, PlasticAdaptSizeSeeksTheWorkAreaShape)
{
    struct Case {
        const char* name;
        MRect workArea;
        float ratio;
        MPoint size; // from (10, 10)
    };
    // In the first row the width 167 is AreaKeepingControl's answer for a height of 12: (2000 +
    // 11) / 12. In the other rows the width stays 10 and the height is (2000 + 9) / 10 = 200.
    const Case cases[] = {
        {"16:9 work area", MRect(0, 0, 1599, 899), 1.0f, MPoint(167, 12)},
        // No window system has no work area: the height for the given width.
        {"empty work area", MRect(), 1.0f, MPoint(10, 200)},
        {"infinite ratio", MRect(0, 0, 1599, 899), std::numeric_limits<float>::infinity(), MPoint(10, 200)},
    };
    for (const Case& c : cases) {
        windowSystem->workArea = c.workArea;
        // The control is built after the work area is set, so each row's control sees that row's
        // work area.
        AreaKeepingControl control(nullptr, MString("c"));
        control.SetPlasticRatio(c.ratio);
        MPoint size(10, 10);
        control.ComputePlasticAdaptSize(size.x, size.y);
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_FALSE(control.GetFlag(MControl::FlagPlastic)) << c.name;
    }
}

TEST_F(MControlSizes, WindowGrowingInXOnlyEndsAtItsMinimalHeight)
{
    auto window = std::make_unique<MControl>(nullptr, MString("w"));
    // The layout is made with the window as its parent and is not kept in a variable. The 1 allows
    // growth in x only.
    new GrowingLayout(window.get(), 1);
    window->SetMinClientSizeX(50);
    window->SetMinClientSizeY(40);
    // The asked width 300 survives, but the asked height 500 is not kept in the axis that cannot
    // grow, so it ends at the minimum 40.
    window->SetSize(MPoint(300, 500));
    window->RecomputeSizes();
    // The window type of a control without a parent is "control" here: no border.
    EXPECT_EQ(window->GetSize(), MPoint(300, 40));
}

TEST_F(MControlSizes, SetSizeAndRelayoutWithZeroResets)
{
    MControl control(nullptr, MString("c"));
    control.SetMinimalSize(MPoint(30, 20));
    control.SetSizeAndRelayout(MPoint(100, 100));
    EXPECT_EQ(control.GetSize(), MPoint(100, 100));
    control.SetSizeAndRelayout(MPoint(10, 10));
    EXPECT_EQ(control.GetSize(), MPoint(30, 20)) << "never below the minimal size";
    control.SetSizeAndRelayout(MPoint(100, 100));
    // A zero size is a reset. With a minimum of (30, 20) it ends at the same size as the too-small
    // (10, 10) before it.
    control.SetSizeAndRelayout(MPoint(0, 0));
    EXPECT_EQ(control.GetSize(), MPoint(30, 20));
}

TEST_F(MControlSizes, CollapseGivesBackWhatExpansionGrew)
{
    auto window = std::make_unique<MControl>(nullptr, MString("w"));
    // With state saving and centring off, no saved file or move changes the window between the
    // measured steps.
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->InitializeWindow(nullptr, MString("w"), true, MPoint(), MPoint(10, 10));
    auto* panel = new MControl(window.get(), MString("panel"));
    panel->SetControlType(int32_t(MControlType::Panel));
    panel->SetCollapsable(true);
    panel->SetMinClientSizeY(100);
    window->SetLayout(panel);
    // Collapsing before Show makes the first layout measure the collapsed panel, so collapsed is
    // the baseline size.
    panel->SetCollapsed(true);
    window->Show();
    const MPoint collapsed = window->GetSize();

    panel->SetCollapsed(false);
    const MPoint expanded = window->GetSize();
    EXPECT_GT(expanded.y, collapsed.y);
    // The flag records that expanding enlarged the window. The later collapse relies on it to
    // shrink the window back by the same amount.
    EXPECT_TRUE(panel->GetFlag(MControl::FlagGrewWindow));
    panel->SetCollapsed(true);
    EXPECT_EQ(window->GetSize(), collapsed) << "collapsing gives back exactly what expanding grew";
}

TEST_F(MControlSizes, CellPlacement)
{
    struct Case {
        const char* what;
        MRect cell;
        uint8_t placement;
        int32_t ratioX;
        bool collapsed;
        MPoint position;
        MPoint size;
    };
    // The cell (0, 0, 99, 39) is 100 by 40. Minus the border (2, 3) on each side, 96 by 34 is
    // left. Right and bottom give x = 99 - 2 - 30 + 1 = 68 and y = 39 - 3 - 10 + 1 = 27. Centred
    // gives 2 + (96 - 30) / 2 = 35 and 3 + (34 - 10) / 2 = 15. A cell one narrower gives 2 + 65 /
    // 2 = 34 with integer division. Ratio x 100 and fill stretch to the inner 96 and 34.
    const Case cases[] = {
        {"right,bottom", MRect(0, 0, 99, 39), 10, 0, false, MPoint(68, 27), MPoint(30, 10)},
        {"center,center", MRect(0, 0, 99, 39), 0, 0, false, MPoint(35, 15), MPoint(30, 10)},
        {"centred in a cell one narrower", MRect(0, 0, 98, 39), 0, 0, false, MPoint(34, 15), MPoint(30, 10)},
        {"ratio x stretches", MRect(0, 0, 99, 39), 10, 100, false, MPoint(2, 27), MPoint(96, 10)},
        {"both bits lead", MRect(0, 0, 99, 39), 3 | 12, 0, false, MPoint(2, 3), MPoint(30, 10)},
        {"fill", MRect(0, 0, 99, 39), 16, 0, false, MPoint(2, 3), MPoint(96, 34)},
    };
    for (const Case& c : cases) {
        MControl control(nullptr, MString("c"));
        // Without this flag SetSize could be raised to a minimal size, and the expected sizes
        // assume exactly (30, 10).
        control.SetFlag(MControl::FlagGrowToMinimal, false);
        control.SetSize(MPoint(30, 10));
        control.SetLayoutBorder(MPoint(2, 3));
        control.SetLayoutRatio(MPoint(c.ratioX, 0));
        control.SetLayoutPlacement(c.placement);
        control.PlaceInCell(c.cell);
        EXPECT_EQ(Text(control.GetPosition()), Text(c.position)) << c.what;
        EXPECT_EQ(Text(control.GetSize()), Text(c.size)) << c.what;
    }
}

TEST_F(MControlSizes, CollapsedChildKeepsItsHeightInItsCell)
{
    MControl control(nullptr, MString("c"));
    control.SetFlag(MControl::FlagGrowToMinimal, false);
    control.SetSize(MPoint(30, 10));
    control.SetFlag(MControl::FlagCollapsed, true);
    control.SetLayoutRatio(MPoint(100, 100));
    // The cell is placed while collapsed. The width stretches to the full 100, but the height of
    // 10 is still there once the control expands.
    control.PlaceInCell(MRect(0, 0, 99, 39));
    control.SetFlag(MControl::FlagCollapsed, false);
    EXPECT_EQ(control.GetSize(), MPoint(100, 10));
}

TEST_F(MControlSizes, LayoutListAndSpacing)
{
    MControl parent(nullptr, MString("parent"));
    auto* first = new MLayout(&parent);
    EXPECT_EQ(parent.GetCurrentLayout(), first);
    auto* second = new MLayout(&parent);
    EXPECT_EQ(parent.GetCurrentLayout(), second) << "the last layout made is the current one";

    MXMLItem item(MString("layout"));
    item.SetAttribute(MString("layoutspace"), 5);
    item.SetAttribute(MString("deflayoutborderx"), 0);
    // layoutspace 5 gives a y spacing of 2 + 5. The default x border of 0 is what AddControl
    // copies into children later.
    second->LoadXmlAttributes(item);
    EXPECT_EQ(second->GetSpace(true), 0) << "an empty layout has no spacing";
    EXPECT_EQ(second->GetSpace(false), 2 + 5);

    auto* child = new MControl(&parent, MString("child"));
    child->SetLayoutBorder(MPoint(7, 7));
    // Adding replaces only the child's x border with the layout's default 0 and keeps its own y
    // border of 7. It also sets the in-layout flag.
    second->AddControl(child);
    EXPECT_EQ(child->GetLayoutBorder(), MPoint(0, 7)) << "only the given default border is copied";
    EXPECT_TRUE(child->GetFlag(MControl::FlagInLayout));
    EXPECT_EQ(second->GetSpace(true), 7);
    second->DetachControl(child);
    EXPECT_FALSE(child->GetFlag(MControl::FlagInLayout));
    // A child that is no longer in the layout is not found, so detaching it again throws "Index
    // out of range."
    try {
        second->DetachControl(child);
        FAIL() << "a second detach must throw";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage(), MString("Index out of range."));
    }
}

TEST_F(MControlSizes, SizeComputers)
{
    MControl control(nullptr, MString("c"));
    control.SetFlag(MControl::FlagGrowToMinimal, false);
    control.SetSize(MPoint(30, 40));
    control.SetMinimalSize(MPoint(20, 50));
    control.SetLayoutBorder(MPoint(1, 2));
    const MLayout::CurrentSizeComputer current;
    const MLayout::MinimalSizeComputer minimal;
    // Each computer adds the border on both sides. Current x is 30 + 2 * 1 = 32, and minimal x is
    // 20 + 2 = 22.
    EXPECT_EQ(current.GetSizeX(&control), 32);
    EXPECT_EQ(minimal.GetSizeX(&control), 22);
    control.SetLayoutRatio(MPoint(0, 0));
    // With ratio 0 the minimal x takes the larger of current 30 and minimal 20, plus 2, so 32. The
    // minimal y is 50 + 2 * 2 = 54.
    EXPECT_EQ(minimal.GetSizeX(&control), 32) << "a ratio of 0 keeps the larger current size";
    EXPECT_EQ(minimal.GetSizeY(&control), 54);
    control.SetCollapsedSize(MPoint(0, 6));
    control.SetFlag(MControl::FlagCollapsed, true);
    // While collapsed, the minimal y uses the collapsed height: 6 + 2 * 2 = 10.
    EXPECT_EQ(minimal.GetSizeY(&control), 10);
}

TEST_F(MControlSizes, PlasticWithoutOverrideThrows)
{
    MControl control(nullptr, MString("c"));
    try {
        // The base class has no ComputePlasticSize override, so asking for a plastic size throws
        // MException with code 1.
        control.GetPlasticSize(false, 10);
        FAIL();
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage(), MString("Service \"compute plastic control size\" is not implemented."));
        EXPECT_EQ(e.GetCode(), 1u);
    }
}
