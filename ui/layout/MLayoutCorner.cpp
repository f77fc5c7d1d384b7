/*
 * Implements the corner layout, which owns four strip layouts (vertical columns at the left and
 * right, horizontal rows at the top and bottom) and four corner slots. ComputeBorders measures
 * each strip at its minimal size and widens the borders to fit the corner controls, and both Place
 * and ComputeSize start from it. Corner controls are attached to this layout itself, strip
 * children to their strip.
 */
#include "ui/layout/MLayoutCorner.h"

#include "foundation/containers/MList.h"
#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"

#include <algorithm>

MLayoutCorner::MLayoutCorner(MControl* parent) : MLayout(parent) {}

void MLayoutCorner::LoadChildXmlAttributes(MControl* control, MXMLItem& item)
{
    static const char* const targets[]
        = {"corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom"};
    const MString target = item.GetAttribute(MString("target"));
    const auto* found = std::find_if(std::begin(targets), std::end(targets),
                                     [&](const char* name) { return target == MString(name); });
    // The position of the matching name; no match gives 8, the end of the eight-name table.
    const int32_t index = int32_t(found - std::begin(targets));
    if (index == 8)
        throw MException(TranslateText("Invalid target for corner layout."));
    if (index < 4) {
        SetCorner(index, control);
        return;
    }
    // Indices 4 to 7 map in table order onto these strips, and the strip then reads its own child
    // attributes, such as spans, from the same item.
    MLayout* strips[] = {&leftColumn_, &topRow_, &rightColumn_, &bottomRow_};
    MLayout* strip = strips[index - 4];
    strip->AddControl(control);
    strip->LoadChildXmlAttributes(control, item);
}

void MLayoutCorner::AddControl(MControl*) {}

void MLayoutCorner::DetachControl(MControl* control)
{
    MLayout::DetachControl(control);
    // After the base removal, every corner slot that held the control is cleared.
    for (MControl*& corner : corners_)
        if (corner == control)
            corner = nullptr;
}

void MLayoutCorner::SetCorner(int32_t index, MControl* control)
{
    if (index < 0 || index > 3)
        MThrowIndexOutOfRange();
    // An occupied corner is first detached, which clears its slot through DetachControl; only then
    // is the new control attached with its placement reset to 0.
    if (corners_[index])
        DetachControl(corners_[index]);
    if (control) {
        AttachControl(control);
        control->SetLayoutPlacement(0);
    }
    corners_[index] = control;
}

MLayoutCorner::Borders MLayoutCorner::ComputeBorders(MControl* owner)
{
    const auto measure = [owner](MLayout& strip) {
        MLayoutSizes sizes;
        strip.ComputeMinimalSize(owner, sizes);
        return sizes;
    };
    Borders b;
    // Each strip is measured from fresh zeroed totals, so each result is that strip's own need.
    const MLayoutSizes left = measure(leftColumn_);
    const MLayoutSizes right = measure(rightColumn_);
    const MLayoutSizes top = measure(topRow_);
    const MLayoutSizes bottom = measure(bottomRow_);
    // Columns give widths from their x extent and rows give heights from their y extent, while the
    // inner minimums give the length each pair of strips needs along its run.
    b.left = left.extentX;
    b.right = right.extentX;
    b.columnMinimum = std::max(left.clientMinY, right.clientMinY);
    b.top = top.extentY;
    b.bottom = bottom.extentY;
    b.rowMinimum = std::max(top.clientMinX, bottom.clientMinX);
    const auto raise = [this](int32_t corner, int32_t& width, int32_t& height) {
        if (const MControl* c = corners_[corner]) {
            width = std::max(width, c->GetMinimalSize().x);
            height = std::max(height, c->GetMinimalSize().y);
        }
    };
    // Each corner raises the borders of both sides it touches: a top-left control of minimal 40 x
    // 20 with b.left 30 and b.top 10 makes them 40 and 20.
    raise(TopLeft, b.left, b.top);
    raise(TopRight, b.right, b.top);
    raise(BottomLeft, b.left, b.bottom);
    raise(BottomRight, b.right, b.bottom);
    return b;
}

MRect MLayoutCorner::Place(MControl* owner, MRect r)
{
    // The global style spacing is used here, while ComputeSize takes the first child's through
    // GetSpace(true).
    const int32_t space = GetSpace(false);
    const Borders b = ComputeBorders(owner);
    // The strips lie between the corner squares: for r = (0,0)-(199,99) with b.left 40 and b.top
    // and b.bottom 20, the left column is (0,20)-(39,79).
    MRect left(r.x1, r.y1 + b.top, r.x1 + b.left - 1, r.y2 - b.bottom);
    MRect top(r.x1 + b.left, r.y1, r.x2 - b.right, r.y1 + b.top - 1);
    MRect right(r.x2 - b.right + 1, r.y1 + b.top, r.x2, r.y2 - b.bottom);
    MRect bottom(r.x1 + b.left, r.y2 - b.bottom + 1, r.x2 - b.right, r.y2);
    // Each present corner takes its square and shortens the two strips next to it by one space.
    if (MControl* c = corners_[TopLeft]) {
        c->PlaceInCell(MRect(r.x1, r.y1, r.x1 + b.left - 1, r.y1 + b.top - 1));
        left.y1 += space;
        top.x1 += space;
    }
    if (MControl* c = corners_[TopRight]) {
        c->PlaceInCell(MRect(r.x2 - b.right + 1, r.y1, r.x2, r.y1 + b.top - 1));
        top.x2 -= space;
        right.y1 += space;
    }
    if (MControl* c = corners_[BottomLeft]) {
        c->PlaceInCell(MRect(r.x1, r.y2 - b.bottom + 1, r.x1 + b.left - 1, r.y2));
        bottom.x1 += space;
        left.y2 -= space;
    }
    if (MControl* c = corners_[BottomRight]) {
        c->PlaceInCell(MRect(r.x2 - b.right + 1, r.y2 - b.bottom + 1, r.x2, r.y2));
        right.y2 -= space;
        bottom.x2 -= space;
    }
    leftColumn_.Place(owner, left);
    topRow_.Place(owner, top);
    rightColumn_.Place(owner, right);
    bottomRow_.Place(owner, bottom);
    // The inner area loses each non-empty border plus one space and nothing for a zero border:
    // b.left 40 with space 4 moves x1 in by 44.
    const auto withSpace = [space](int32_t size) { return size > 0 ? size + space : 0; };
    return MRect(r.x1 + withSpace(b.left), r.y1 + withSpace(b.top), r.x2 - withSpace(b.right),
                 r.y2 - withSpace(b.bottom));
}

void MLayoutCorner::ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer&)
{
    const Borders b = ComputeBorders(owner);
    const int32_t space = GetSpace(true);
    // occupied counts the corner controls on one side, 0 to 2. With space 4, both left corners
    // filled, b.left 40 and b.right 30, the width is 2 * 4 + 70 = 78.
    const auto occupied
        = [this](int32_t a, int32_t b) { return int32_t(corners_[a] != nullptr) + (corners_[b] != nullptr); };
    const int32_t width
        = std::max(occupied(TopLeft, BottomLeft), occupied(TopRight, BottomRight)) * space + b.left + b.right;
    const int32_t height
        = std::max(occupied(TopLeft, TopRight), occupied(BottomLeft, BottomRight)) * space + b.top + b.bottom;
    sizes.extentX += width;
    sizes.extentY += height;
    // The inner minimum from earlier layouts shrinks by what this frame takes, but stays at least
    // 0 and at least the rows' or columns' minimum: clientMinX 100, width 78 and rowMinimum 30
    // give 30.
    sizes.clientMinX = std::max(std::max(0, sizes.clientMinX - width), b.rowMinimum);
    sizes.clientMinY = std::max(std::max(0, sizes.clientMinY - height), b.columnMinimum);
    // The frame's spacing is already in the extent, so no spacing is left pending next to the
    // inner area.
    sizes.left = sizes.top = sizes.right = sizes.bottom = 0;
}

uint8_t MLayoutCorner::GetGrowthAxes()
{
    // Grows on an axis when any strip does; the corner controls are not asked.
    return leftColumn_.GetGrowthAxes() | rightColumn_.GetGrowthAxes() | topRow_.GetGrowthAxes()
        | bottomRow_.GetGrowthAxes();
}
