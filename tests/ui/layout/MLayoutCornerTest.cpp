/*
 * Tests the corner layout, which puts a right column strip and a bottom row strip around a client
 * rectangle and can hold a control in each corner cell. Each test starts from the fixture's owner,
 * corner layout and two children, attaches the children as strips or corners, then checks the
 * cells from Place against the sizes from the minimal pass. XML loading picks a child's target by
 * name. Removing, deleting or mistargeting a control must leave neither the corner nor the control
 * referring to the other.
 */
#include "tests/ui/layout/LayoutTestSupport.h"

#include "foundation/xml/MXMLItem.h"
#include "tests/support/ExceptionMessage.h"
#include "ui/layout/MLayoutCorner.h"

using namespace test;

namespace {

// The owner comes from LayoutTest, so the style spacing is 4; the corner layout reads the same
// metric for its own spacing.
class CornerLayout : public LayoutTest {
protected:
    // A right column child 16 wide that stretches down and a bottom row child
    // 12 high that stretches across, both with spacing 4 (style and corner).
    CornerLayout()
    {
        corner = new MLayoutCorner(&owner);
        right = Child(&owner, "right", MPoint(16, 10), MPoint(0, 100));
        bottom = Child(&owner, "bottom", MPoint(10, 12), MPoint(100, 0));
        // Child turns automatic minimal sizing off, so the minimal pass sees only these values: 16
        // wide for the column, 12 high for the row.
        right->SetMinimalSize(right->GetSize());
        bottom->SetMinimalSize(bottom->GetSize());
    }

    MLayoutCorner* corner = nullptr;
    MControl* right = nullptr;
    MControl* bottom = nullptr;
};

} // namespace

TEST_F(CornerLayout, RightColumnTakesItsExtentAndTheSpacing)
{
    corner->AddRight(right);
    // The column's 16 + its spacing 4, then the corner layout's spacing 4.
    EXPECT_EQ(Text(corner->Place(&owner, MRect(0, 0, 99, 99))), "(0,0,75,99)");
    // The column strip covers x 80..99: the child's 16 plus its own spacing of 4 after it. With no
    // bottom strip, the child spans the full height.
    EXPECT_EQ(Cell(right), "(80,0,95,99)");
    const MLayoutSizes sizes = Minimal(*corner, &owner);
    EXPECT_EQ(sizes.extentX, 20) << "no corner control: no spacing in the size pass";
    EXPECT_EQ(sizes.clientMinY, 10) << "the column's own need";
    // The only child stretches along the column alone, and the corner reports no growth in either
    // axis.
    EXPECT_EQ(corner->GetGrowthAxes(), 0);
}

TEST_F(CornerLayout, CornerControlPushesBothStripsIn)
{
    corner->AddRight(right);
    corner->AddBottom(bottom);
    EXPECT_EQ(Text(corner->Place(&owner, MRect(0, 0, 99, 99))), "(0,0,75,79)");
    // With no corner control, the right column runs down to 83, past the client's bottom at 79
    // through the spacing. The bottom row stops at 79, where the right strip begins.
    EXPECT_EQ(Cell(right), "(80,0,95,83)");
    EXPECT_EQ(Cell(bottom), "(0,86,79,97)");

    MControl* knob = Child(&owner, "knob", MPoint(10, 10), MPoint(0, 0));
    knob->SetMinimalSize(MPoint(10, 10));
    corner->SetCorner(MLayoutCorner::BottomRight, knob);
    EXPECT_EQ(knob->GetLayoutPlacement(), 0);
    EXPECT_EQ(Text(corner->Place(&owner, MRect(0, 0, 99, 99))), "(0,0,75,79)");
    // The corner cell spans x 80..99 and y 84..99, the two strips' 20 and 16. Centring a 10 × 10
    // knob there gives offsets of 5 and 3.
    EXPECT_EQ(Cell(knob), "(85,87,94,96)") << "centred in the corner cell";
    EXPECT_EQ(Cell(right), "(80,0,95,79)") << "bottom in by the spacing";
    EXPECT_EQ(Cell(bottom), "(0,86,75,97)") << "right edge in by the spacing";

    const MLayoutSizes sizes = Minimal(*corner, &owner);
    // 20 is the column with its spacing. With a corner control present, the corner layout's
    // spacing of 4 now counts as well.
    EXPECT_EQ(sizes.extentX, 20 + 4);
    // The bottom row's 12 and its spacing of 4, plus the corner spacing.
    EXPECT_EQ(sizes.extentY, 16 + 4);
    EXPECT_EQ(sizes.clientMinX, 10) << "the bottom row's need";

    corner->SetCorner(MLayoutCorner::BottomRight, nullptr);
    // Clearing a slot releases the control from the layout.
    EXPECT_FALSE(knob->GetFlag(MControl::FlagInLayout));
    corner->SetCorner(MLayoutCorner::TopLeft, knob);
    delete knob;
    EXPECT_EQ(corner->GetCorner(MLayoutCorner::TopLeft), nullptr) << "a destroyed control leaves its corner";
    // Slot indices stop below 4. A bad index throws before any slot changes.
    EXPECT_EQ(ExceptionMessage([&] { corner->SetCorner(4, nullptr); }), "Index out of range.");
}

TEST_F(CornerLayout, TargetsFromXml)
{
    MXMLItem toBottom(MString("control"));
    toBottom.SetAttribute(MString("target"), MString("bottom"));
    toBottom.SetAttribute(MString("space"), 3);
    // The "bottom" target attaches the child to the bottom strip, and "space" goes into its layout
    // cell data.
    corner->LoadChildXmlAttributes(bottom, toBottom);
    EXPECT_EQ(bottom->GetLayoutCellData(), 3u);
    EXPECT_TRUE(bottom->GetFlag(MControl::FlagInLayout));
    EXPECT_EQ(corner->GetControls().GetCount(), 0) << "strip children are the strips' own";

    MXMLItem toCorner(MString("control"));
    toCorner.SetAttribute(MString("target"), MString("corner1"));
    corner->LoadChildXmlAttributes(right, toCorner);
    // The target "corner1" names the TopRight slot.
    EXPECT_EQ(corner->GetCorner(MLayoutCorner::TopRight), right);

    corner->AddControl(Child(&owner, "plain", MPoint(5, 5), MPoint(0, 0)));
    // Before this add the count was 0. The one control counted is right, held in a corner slot,
    // and plain is not added.
    EXPECT_EQ(corner->GetControls().GetCount(), 1) << "the add operation does nothing";

    MControl* stray = Child(&owner, "stray", MPoint(5, 5), MPoint(0, 0));
    MXMLItem wrong(MString("control"));
    wrong.SetAttribute(MString("target"), MString("middle"));
    EXPECT_EQ(ExceptionMessage([&] { corner->LoadChildXmlAttributes(stray, wrong); }),
              "Invalid target for corner layout.");
    // An unknown target throws and leaves the control outside any layout.
    EXPECT_EQ(stray->GetContainingLayout(), nullptr);
    MXMLItem missing(MString("control"));
    EXPECT_EQ(ExceptionMessage([&] { corner->LoadChildXmlAttributes(stray, missing); }),
              "Could not find required attribute (target).");
}
