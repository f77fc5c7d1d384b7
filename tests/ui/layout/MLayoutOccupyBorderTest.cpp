/*
 * Tests a layout that holds no controls and only reserves fixed borders on the four sides of the
 * area it gets. Place returns the area less the borders, kept from inverting. The minimal pass
 * reports the border sums as extent. Borders can also come from XML attributes, and adding a
 * control throws.
 */
#include "tests/ui/layout/LayoutTestSupport.h"

#include "foundation/xml/MXMLItem.h"
#include "tests/support/ExceptionMessage.h"
#include "ui/layout/MLayoutOccupyBorder.h"

using namespace test;

namespace {

class OccupyBorderLayout : public LayoutTest {};

} // namespace

TEST_F(OccupyBorderLayout, ReservesBordersWithoutInverting)
{
    // The borders are given as left, top, right, bottom.
    MLayoutOccupyBorder layout(nullptr, 10, 5, 10, 5);
    EXPECT_EQ(Text(layout.Place(&owner, MRect(0, 0, 99, 49))), "(10,5,89,44)");
    // On an 8 × 8 area the right and bottom edges are held at the left and top borders, giving a
    // one-pixel rectangle instead of an inverted one.
    EXPECT_EQ(Text(layout.Place(&owner, MRect(0, 0, 7, 7))), "(10,5,10,5)");
    const MLayoutSizes sizes = Minimal(layout, &owner);
    // The extent is the sum of the opposite borders: 10 + 10 and 5 + 5.
    EXPECT_EQ(Text(MPoint(sizes.extentX, sizes.extentY)), "(20,10)");
    // The height is raised to the borders after they were taken off, the width before.
    EXPECT_EQ(Text(MPoint(sizes.clientMinX, sizes.clientMinY)), "(0,10)");
}

TEST_F(OccupyBorderLayout, BordersFromXml)
{
    MLayoutOccupyBorder layout(nullptr, 0, 0, 0, 0);
    MXMLItem item(MString("occupyborder"));
    item.SetAttribute(MString("x1"), 1);
    item.SetAttribute(MString("y1"), 2);
    item.SetAttribute(MString("x2"), 3);
    item.SetAttribute(MString("y2"), 4);
    layout.LoadXmlAttributes(item);
    // x1 and y1 come in from the left and top. x2 and y2 come in from the right and bottom: 99 - 3
    // = 96 and 99 - 4 = 95.
    EXPECT_EQ(Text(layout.Place(&owner, MRect(0, 0, 99, 99))), "(1,2,96,95)");
}

TEST_F(OccupyBorderLayout, AddingAControlThrows)
{
    MLayoutOccupyBorder layout(nullptr, 0, 0, 0, 0);
    MControl* child = Child(&owner, "child", MPoint(5, 5), MPoint(0, 0));
    uint32_t code = 0;
    EXPECT_EQ(ExceptionMessage([&] { layout.AddControl(child); }, &code),
              "Service \"add control to occupy-space layout\" is not implemented.");
    // The exception carries code 1 along with its message.
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(layout.GetControls().IsEmpty());
    // The failed add leaves neither the layout's list nor the child's in-layout flag changed.
    EXPECT_FALSE(child->GetFlag(MControl::FlagInLayout));
}
