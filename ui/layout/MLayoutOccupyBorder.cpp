/*
 * Reserves fixed empty borders on the four sides of its area and holds no children. Place hands
 * the area, shrunk by the borders, on to the next layout, and ComputeSize adds the borders to the
 * measured extents.
 */
#include "ui/layout/MLayoutOccupyBorder.h"

#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"

#include <algorithm>

MLayoutOccupyBorder::MLayoutOccupyBorder(MControl* parent, int32_t left, int32_t top, int32_t right,
                                         int32_t bottom)
    : MLayout(parent),
      left_(left),
      top_(top),
      right_(right),
      bottom_(bottom)
{
}

void MLayoutOccupyBorder::LoadXmlAttributes(MXMLItem& item)
{
    MLayout::LoadXmlAttributes(item);
    // Each attribute defaults to the current value, so an absent one keeps the border given to the
    // constructor.
    left_ = item.GetAttribute(MString("x1"), left_);
    top_ = item.GetAttribute(MString("y1"), top_);
    right_ = item.GetAttribute(MString("x2"), right_);
    bottom_ = item.GetAttribute(MString("y2"), bottom_);
}

void MLayoutOccupyBorder::AddControl(MControl*)
{
    throw MException(MStringFormatter(TranslateText("Service \"{0}\" is not implemented."))
                         .Arg(MString("add control to occupy-space layout"))
                         .ToString(),
                     1);
}

MRect MLayoutOccupyBorder::Place(MControl*, MRect r)
{
    const int32_t x1 = r.x1 + left_;
    const int32_t y1 = r.y1 + top_;
    // Example: area (0,0)-(99,49) with borders 10, 5, 20, 5 gives (10,5)-(79,44). Borders wider
    // than the area give x2 equal to x1.
    return MRect(x1, y1, std::max(x1, r.x2 - right_), std::max(y1, r.y2 - bottom_));
}

void MLayoutOccupyBorder::ComputeSize(MControl*, MLayoutSizes& sizes, const SizeComputer&)
{
    const int32_t across = left_ + right_;
    const int32_t along = top_ + bottom_;
    sizes.extentY += along;
    // The order of steps matters. With top plus bottom 10, a vertical minimum of 4 drops to 0 here
    // and is raised to 10 below. The horizontal minimum is raised to the sum and then lowered by
    // it, so it ends at its excess over the sum, or 0.
    sizes.clientMinY = std::max(0, sizes.clientMinY - along);
    sizes.clientMinX = std::max(sizes.clientMinX, across);
    sizes.extentX += across;
    sizes.clientMinX = std::max(0, sizes.clientMinX - across);
    sizes.clientMinY = std::max(sizes.clientMinY, along);
    sizes.left = sizes.top = sizes.right = sizes.bottom = 0;
}
