/*
 * Stacks the children of the side and client layouts along one axis. Sum walks the visible
 * children once to total the ratios and the kept lengths, and it fixes each plastic child's extent
 * as it goes. PlaceStack then hands out the free length by ratio, and GetLength inverts that share
 * to find the length the stretching children need. The side layout puts the stack in a strip, as
 * thick as its thickest child, at one edge and returns the rest. The client layout stacks across
 * the whole area and returns an empty rectangle. Sum must run before PlaceStack, because
 * PlaceStack reads back the plastic extents that Sum sets.
 */
#include "ui/layout/MLayoutSide.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"
#include "ui/layout/MLayoutShare.h"

#include <algorithm>

namespace {

int32_t RatioAlong(const MControl* control, bool column)
{
    // A column stacks along y, so its stretch ratio is the y ratio; a row uses the x ratio.
    return column ? control->GetLayoutRatio().y : control->GetLayoutRatio().x;
}

// A collapsed child keeps its height in a column but still shares a row's width.
bool Stretches(const MControl* control, bool column)
{
    return RatioAlong(control, column) != 0 && !(column && control->IsCollapsed());
}

// Read back as signed, so a negative "space" stored by LoadChildXmlAttributes stays negative.
int32_t ExtraSpace(const MControl* control) { return int32_t(control->GetLayoutCellData()); }

[[noreturn]] void ThrowInvalidDirection()
{
    throw MException(TranslateText("Invalid side-layout direction."));
}

} // namespace

void MLayoutSideBase::LoadChildXmlAttributes(MControl* control, MXMLItem& item)
{
    // An absent attribute keeps the child's current cell data.
    const int extra = item.GetAttribute(MString("space"), int(control->GetLayoutCellData()));
    control->SetLayoutCellData(uint32_t(extra));
}

MLayoutSideBase::Thickness MLayoutSideBase::GetThickness(bool column, const SizeComputer& computer) const
{
    Thickness thickness;
    for (MControl* child : Controls())
        if (child->IsVisible()) {
            // Thickness is measured across the stack: the widths of a column's children, the
            // heights of a row's. Hidden children add to neither the size nor the count.
            const int32_t size = column ? computer.GetSizeX(child) : computer.GetSizeY(child);
            thickness.size = std::max(thickness.size, size);
            ++thickness.count;
        }
    return thickness;
}

MLayoutSideBase::StackSums MLayoutSideBase::Sum(bool column, int32_t thickness, const SizeComputer& computer)
{
    const int32_t space = GetSpace(true);
    StackSums sums;
    for (MControl* child : Controls()) {
        if (!child->IsVisible())
            continue;
        ++sums.count;
        const int32_t ratio = RatioAlong(child, column);
        if (child->GetFlag(MControl::FlagPlastic)) {
            const MPoint border = child->GetLayoutBorder();
            // The plastic child's length along the stack comes from the thickness less its two
            // borders across. It is stored on the child so that PlaceStack can read it back.
            const int32_t extent = column ? child->GetPlasticSize(false, thickness - 2 * border.x)
                                          : child->GetPlasticSize(true, thickness - 2 * border.y);
            if (column)
                SetControlHeight(child, extent);
            else
                SetControlWidth(child, extent);
            // Along the stack the child takes its borders as well, as every other child does.
            const int32_t borders = 2 * (column ? border.y : border.x);
            (ratio != 0 ? sums.plasticRatioSum : sums.plasticFixedSum) += extent + borders;
            sums.ratioSum += ratio;
        } else if (Stretches(child, column)) {
            sums.ratioSum += ratio;
        } else {
            sums.fixedSum += column ? computer.GetSizeY(child) : computer.GetSizeX(child);
        }
        // Every visible child adds one spacing, the last one included; PlaceStack and GetLength
        // take that trailing spacing back off.
        sums.fixedSum += ExtraSpace(child) + space;
    }
    return sums;
}

void MLayoutSideBase::PlaceStack(bool column, int32_t fixed, int64_t ratioSum, MRect rect)
{
    const int32_t space = GetSpace(true);
    const int32_t length = column ? rect.GetHeight() : rect.GetWidth();
    // Example: length 100, spacing 4, one kept child of 20 and one child with ratio 1. Fixed is
    // 20+4+4=28 and free is 76, so the kept child gets 0..19 and the stretching one gets 24..99.
    int32_t free = std::max(0, length + space - fixed);
    int32_t p = column ? rect.y1 : rect.x1;
    for (MControl* child : Controls()) {
        if (!child->IsVisible())
            continue;
        int32_t extent;
        if (Stretches(child, column)) {
            const int32_t ratio = RatioAlong(child, column);
            // Each share is taken from what is left, and its ratio is then dropped, so the last
            // stretching child gets the rounding remainder: 100 over ratios 1, 1, 1 gives 33, 33
            // and 34.
            extent = LayoutShare(ratio, free, ratioSum);
            free -= extent;
            ratioSum -= ratio;
        } else {
            // Kept children use their current extent plus their borders; for plastic children that
            // extent is the one Sum has just set.
            extent = column ? child->GetHeight() + 2 * child->GetLayoutBorder().y
                            : child->GetWidth() + 2 * child->GetLayoutBorder().x;
        }
        // Cells use inclusive coordinates, hence the minus one.
        child->PlaceInCell(column ? MRect(rect.x1, p, rect.x2, p + extent - 1)
                                  : MRect(p, rect.y1, p + extent - 1, rect.y2));
        p += extent + space + ExtraSpace(child);
    }
}

int32_t MLayoutSideBase::GetLength(bool column, int32_t fixed, int64_t ratioSum,
                                   const SizeComputer& computer) const
{
    int64_t scaled = 0;
    // With a ratio sum below 1 nothing is scaled, and the length is the fixed part alone.
    if (ratioSum >= 1)
        for (MControl* child : Controls())
            if (child->IsVisible() && Stretches(child, column) && !child->GetFlag(MControl::FlagPlastic)) {
                const int32_t size = column ? computer.GetSizeY(child) : computer.GetSizeX(child);
                // A child with ratio r gets r/ratioSum of the free length, so the whole free
                // length must be size*ratioSum/r. Example: size 30, ratio 1, sum 3 needs 90.
                // Plastic children are left out of this bound.
                scaled = std::max(scaled, int64_t(size) * ratioSum / RatioAlong(child, column));
            }
    // Subtracting the spacing removes the one counted after the last child.
    return ClampToInt32(std::max<int64_t>(0, fixed + scaled - GetSpace(true)));
}

MControl* MLayoutSide::GetSinglePlasticChild() const
{
    if (GetControls().GetCount() != 1)
        return nullptr;
    MControl* child = GetControls().GetItem(0);
    return child->IsVisible() && child->GetFlag(MControl::FlagPlastic) ? child : nullptr;
}

MRect MLayoutSide::Place(MControl*, MRect rect)
{
    const int32_t space = GetSpace(true);
    if (GetControls().IsEmpty())
        return rect;
    // This is checked only after the empty case, so an empty layout with a bad direction still
    // returns the area unchanged.
    if (direction_ < Left || direction_ > Bottom)
        ThrowInvalidDirection();
    const bool column = IsColumn();
    // A lone plastic child gets its minimal thickness from its plastic size for the area's full
    // length. This happens before the thickness is measured.
    if (MControl* child = GetSinglePlasticChild()) {
        MPoint minimal = child->GetMinimalSize();
        if (column)
            minimal.x = child->GetPlasticSize(true, rect.GetHeight());
        else
            minimal.y = child->GetPlasticSize(false, rect.GetWidth());
        child->SetMinimalSize(minimal);
    }
    const CurrentSizeComputer computer;
    const Thickness thickness = GetThickness(column, computer);
    if (thickness.count == 0)
        return rect;
    const StackSums sums = Sum(column, thickness.size, computer);
    const int32_t n = thickness.size;
    if (n <= 0)
        return rect;
    MRect strip = rect;
    MRect rest = rect;
    switch (direction_) {
    case Left:
        // Example for Left: area x from 0, thickness 50 and spacing 4 give a strip at x 0..49, and
        // the rest starts at 54.
        strip.x2 = rect.x1 + n - 1;
        rest.x1 = rect.x1 + n + space;
        break;
    case Right:
        strip.x1 = rect.x2 - n + 1;
        rest.x2 = rect.x2 - n - space;
        break;
    case Top:
        strip.y2 = rect.y1 + n - 1;
        rest.y1 = rect.y1 + n + space;
        break;
    default:
        strip.y1 = rect.y2 - n + 1;
        rest.y2 = rect.y2 - n - space;
        break;
    }
    // Only the plastic extents of kept children count as fixed here; stretching plastic children
    // share the free length like the other stretching children.
    PlaceStack(column, sums.fixedSum + sums.plasticFixedSum, sums.ratioSum, strip);
    // Not clamped: a strip wider than the area leaves an inverted rectangle.
    return rest;
}

void MLayoutSide::ComputeSize(MControl*, MLayoutSizes& sizes, const SizeComputer& computer)
{
    const int32_t space = GetSpace(true);
    if (GetControls().IsEmpty())
        return;
    if (direction_ < Left || direction_ > Bottom)
        ThrowInvalidDirection();
    const bool column = IsColumn();
    const Thickness thickness = GetThickness(column, computer);
    if (thickness.count == 0)
        return;
    const StackSums sums = Sum(column, thickness.size, computer);
    if (thickness.size <= 0)
        return;
    const int32_t length = GetLength(column, sums.fixedSum + sums.plasticFixedSum, sums.ratioSum, computer);
    int32_t& extent = column ? sizes.extentX : sizes.extentY;
    int32_t& across = column ? sizes.clientMinX : sizes.clientMinY;
    int32_t& along = column ? sizes.clientMinY : sizes.clientMinX;
    // The strip and its spacing add to the extent across the stack and are taken off the client
    // minimum on that axis.
    extent += thickness.size + space;
    across -= thickness.size + space;
    // The part of the spacing that enlarged the total.
    int32_t* const margins[] = {&sizes.left, &sizes.right, &sizes.top, &sizes.bottom};
    *margins[direction_] = std::max(0, std::min(space, -across));
    *margins[column ? Top : Left] = 0;
    *margins[column ? Bottom : Right] = 0;
    across = std::max(0, across);
    // Along the stack, the client must be at least as long as the stack itself.
    along = std::max(along, length);
}

void MLayoutSide::ComputeMinimalSize(MControl* owner, MLayoutSizes& sizes)
{
    if (MControl* child = GetSinglePlasticChild()) {
        MPoint minimal = child->GetMinimalSize();
        if (IsColumn())
            minimal.x = child->GetPlasticSize(true, owner->ScaleY(owner->GetMinClientSize().y));
        else
            minimal.y = child->GetPlasticSize(false, owner->ScaleX(owner->GetMinClientSize().x));
        child->SetMinimalSize(minimal);
    }
    MLayoutSideBase::ComputeMinimalSize(owner, sizes);
}

uint8_t MLayoutSide::GetGrowthAxes()
{
    if (direction_ < Left || direction_ > Bottom)
        return 0;
    // Bit 1 is x and bit 2 is y. Only the axis across the strip is reported, and only when a
    // visible child has a positive ratio on that axis and can grow along it. A bad direction
    // reports no axis.
    const uint8_t axis = IsColumn() ? 1 : 2;
    for (MControl* child : Controls()) {
        const int32_t ratio = IsColumn() ? child->GetLayoutRatio().x : child->GetLayoutRatio().y;
        if (child->IsVisible() && ratio > 0 && (child->GetGrowAxes() & axis))
            return axis;
    }
    return 0;
}

MRect MLayoutClient::Place(MControl*, MRect rect)
{
    const CurrentSizeComputer computer;
    const bool column = direction_ == Vertical;
    // The client's sums use the area's full width or height as the thickness, so plastic children
    // are measured across the whole area instead of the thickest child.
    const StackSums sums = column ? SumColumn(rect.GetWidth(), computer) : SumRow(rect.GetHeight(), computer);
    const int32_t fixed = sums.fixedSum + sums.plasticFixedSum;
    if (sums.count != 0 && column)
        PlaceColumn(fixed, sums.ratioSum, rect);
    else if (sums.count != 0)
        PlaceRow(fixed, sums.ratioSum, rect);
    // The inverted empty rectangle leaves nothing for later layouts, even when no child is
    // visible.
    return MRect(0, 0, -1, -1);
}

void MLayoutClient::ComputeSize(MControl*, MLayoutSizes& sizes, const SizeComputer& computer)
{
    if (GetControls().IsEmpty())
        return;
    const int32_t space = GetSpace(true);
    const bool column = direction_ == Vertical;
    const Thickness thickness = column ? GetColumnWidth(computer) : GetRowHeight(computer);
    if (thickness.count != 0) {
        const StackSums sums
            = column ? SumColumn(thickness.size, computer) : SumRow(thickness.size, computer);
        // Plastic extents of stretching children count as fixed here.
        const int32_t fixed = sums.fixedSum + sums.plasticRatioSum + sums.plasticFixedSum;
        // Both the thickness and one spacing are added across the stack.
        const int32_t across = thickness.size + space;
        if (column) {
            const int32_t length = GetColumnLength(fixed, sums.ratioSum, computer);
            sizes.extentX += across;
            sizes.clientMinX = std::max(0, sizes.clientMinX - across);
            sizes.clientMinY = std::max(sizes.clientMinY, length);
        } else {
            const int32_t length = GetRowLength(fixed, sums.ratioSum, computer);
            sizes.extentY += across;
            sizes.clientMinY = std::max(0, sizes.clientMinY - across);
            sizes.clientMinX = std::max(sizes.clientMinX, length);
        }
    }
    // The margins are cleared even when no child is visible.
    sizes.left = sizes.top = sizes.right = sizes.bottom = 0;
}

uint8_t MLayoutClient::GetGrowthAxes()
{
    uint8_t axes = 0;
    for (MControl* child : Controls()) {
        if (!child->IsVisible())
            continue;
        const uint8_t own = child->GetGrowAxes();
        // An axis is reported only when some visible child has a positive ratio on it and can grow
        // along it.
        if (child->GetLayoutRatio().x > 0 && (own & 1))
            axes |= 1;
        if (child->GetLayoutRatio().y > 0 && (own & 2))
            axes |= 2;
    }
    return axes;
}
