/*
 * Parses bitmap fill and layout names, and draws bitmaps and styled rectangles on MDrawer.
 * PaintBitmapLayout splits a destination and a source rectangle into nine pieces: four corners
 * copied unscaled, and four edges and a centre passed to PaintBitmapPiece, which picks a stretch
 * or pattern blit from the fill. PaintStyleRectangle chooses square, round, cut or bevelled
 * corners from the corner type. It builds them from fills, outlines, polygons and horizontal
 * lines, with FillBorderSides and FillBorderEnds adding the straight bands. Coordinate sums are
 * worked out in 64 bits and clamped back to 32 bits through At and RectAt.
 */
#include "graphics/drawer/MBitmapLayout.h"

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"

#include <algorithm>
#include <limits>

namespace {

// Each name's position is the value it parses to: "Pattern" is 3 and "Disabled" is 4.
const char* const bitmapFillNames[] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};
const MEnumNameTable bitmapFillTable(bitmapFillNames);
// Left and Top are index 0, the value that unmatched names fall back to.
const char* const horizontalLayoutNames[] = {"Left", "Center", "Right"};
const MEnumNameTable horizontalLayoutTable(horizontalLayoutNames);
const char* const verticalLayoutNames[] = {"Top", "Center", "Bottom"};
const MEnumNameTable verticalLayoutTable(verticalLayoutNames);

// A negative result from Find, taken as no match, becomes 0, so an unknown text yields the first
// layout instead of throwing, unlike MBitmapFill::Parse.
int32_t ParseLayout(const MEnumNameTable& table, const MString& text)
{
    return std::max(table.Find(text), 0);
}

// Values outside the table give an empty text rather than an out-of-range read.
MString LayoutName(const MEnumNameTable& table, int32_t value)
{
    return value >= 0 && value < table.GetCount() ? table.GetName(value) : MString();
}

// Coordinates of the recipes come from style data: sums are worked out in
// 64 bits and held at the ends of the 32-bit range, so no size overflows.
int32_t At(int64_t v)
{
    // For example 2147483600 + 100 stays 2147483647 instead of wrapping to a negative coordinate.
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

MRect RectAt(int64_t x1, int64_t y1, int64_t x2, int64_t y2) { return MRect(At(x1), At(y1), At(x2), At(y2)); }

// Copies the points in the given order into the MList form that FillPolygon and PolyLine take
// here.
MList<MPoint> Points(std::initializer_list<MPoint> points)
{
    MList<MPoint> list;
    for (const MPoint& p : points)
        list.Add(p);
    return list;
}

} // namespace

MBitmapFill MBitmapFill::Parse(const MString& text)
{
    // An empty text is Stretch; a non-empty text that names no fill throws with the text in the
    // message.
    if (text.IsEmpty())
        return Stretch;
    const int32_t value = bitmapFillTable.Find(text);
    if (value < 0)
        throw MException(MStringFormatter(TranslateText("Invalid MBitmapFill identifier to parse ({0})."))
                             .Arg(text)
                             .ToString());
    return MBitmapFill(uint8_t(value));
}

MHorizontalObjectLayout::Value MHorizontalObjectLayout::Parse(const MString& text)
{
    return Value(ParseLayout(horizontalLayoutTable, text));
}

MString MHorizontalObjectLayout::GetName(int32_t value) { return LayoutName(horizontalLayoutTable, value); }

MVerticalObjectLayout::Value MVerticalObjectLayout::Parse(const MString& text)
{
    return Value(ParseLayout(verticalLayoutTable, text));
}

MString MVerticalObjectLayout::GetName(int32_t value) { return LayoutName(verticalLayoutTable, value); }

void MDrawer::PaintBitmapPiece(MRect dst, MBitmap* bitmap, MRect src, MBitmapFill fill, MColorOp op,
                               uint8_t alpha)
{
    // A missing bitmap or one with no pixels draws nothing.
    if (bitmap == nullptr || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return;
    // The Disabled bit wins over any other bits in the value, so the piece is skipped before the
    // switch.
    if (fill & MBitmapFill::Disabled)
        return;
    switch (fill) {
    case MBitmapFill::Stretch:
        StretchBlt(dst, bitmap, src, alpha, op);
        break;
    case MBitmapFill::HPattern:
        StretchBltV(dst, bitmap, src, alpha, op);
        break;
    case MBitmapFill::VPattern:
        StretchBltH(dst, bitmap, src, alpha, op);
        break;
    case MBitmapFill::Pattern:
        PatBlt(dst, bitmap, src, alpha, op);
        break;
    // Any other value, such as a combination of bits without Disabled, is rejected with an
    // exception.
    default:
        throw MException(TranslateText("Invalid bitmap layout flags specified for processing."));
    }
}

void MDrawer::PaintBitmapLayout(MRect dst, MBitmap* bitmap, MRect src, MPoint cornerSize,
                                MBitmapFill centerFill, MBitmapFill topBottomFill, MBitmapFill leftRightFill,
                                MColorOp op, uint8_t alpha)
{
    // A missing bitmap or one with no pixels draws nothing.
    if (bitmap == nullptr || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return;
    const int64_t l = dst.x1, t = dst.y1, r = dst.x2, b = dst.y2;
    const int64_t sl = src.x1, st = src.y1, sr = src.x2, sb = src.y2;
    // Bounds are inclusive, so equal differences mean equal sizes; the source is then copied whole
    // in one BitBlt and no slicing is done.
    if (r - l == sr - sl && b - t == sb - st) {
        BitBlt(dst, bitmap, MPoint(src.x1, src.y1), alpha, op);
        return;
    }
    // Corner sizes cut both rectangles with inclusive bounds: for destination rows 0 to 99 and cy
    // = 10, the top band is rows 0 to 9, the bottom 90 to 99 and the centre 10 to 89.
    const int64_t cx = cornerSize.x, cy = cornerSize.y;
    // Top and bottom edges exist only with a positive corner height; they lie between the corner
    // columns and use topBottomFill.
    if (cy > 0) {
        PaintBitmapPiece(RectAt(l + cx, t, r - cx, t + cy - 1), bitmap,
                         RectAt(sl + cx, st, sr - cx, st + cy - 1), topBottomFill, op, alpha);
        PaintBitmapPiece(RectAt(l + cx, b - cy + 1, r - cx, b), bitmap,
                         RectAt(sl + cx, sb - cy + 1, sr - cx, sb), topBottomFill, op, alpha);
        // The four corners are copied pixel for pixel and never scaled, so they need both sizes
        // positive.
        if (cx > 0) {
            BitBlt(RectAt(l, t, l + cx - 1, t + cy - 1), bitmap, MPoint(At(sl), At(st)), alpha, op);
            BitBlt(RectAt(l, b - cy + 1, l + cx - 1, b), bitmap, MPoint(At(sl), At(sb - cy + 1)), alpha, op);
            BitBlt(RectAt(r - cx + 1, t, r, t + cy - 1), bitmap, MPoint(At(sr - cx + 1), At(st)), alpha, op);
            BitBlt(RectAt(r - cx + 1, b - cy + 1, r, b), bitmap, MPoint(At(sr - cx + 1), At(sb - cy + 1)),
                   alpha, op);
        }
    }
    // Left and right edges span the rows between the top and bottom bands and use leftRightFill.
    if (cx > 0) {
        PaintBitmapPiece(RectAt(l, t + cy, l + cx - 1, b - cy), bitmap,
                         RectAt(sl, st + cy, sl + cx - 1, sb - cy), leftRightFill, op, alpha);
        PaintBitmapPiece(RectAt(r - cx + 1, t + cy, r, b - cy), bitmap,
                         RectAt(sr - cx + 1, st + cy, sr, sb - cy), leftRightFill, op, alpha);
    }
    // The centre is always painted; with both sizes 0 it is the whole rectangle under centerFill.
    PaintBitmapPiece(RectAt(l + cx, t + cy, r - cx, b - cy), bitmap,
                     RectAt(sl + cx, st + cy, sr - cx, sb - cy), centerFill, op, alpha);
}

void MDrawer::FillRectangleMirrorGradient(MRect r, MColor first, MColor second, int32_t direction,
                                          MColorOp op)
{
    // Direction 2 splits the rows at their midpoint and any other value splits the columns. For
    // rows 0 to 9, m is 4: rows 0 to 4 run first to second and rows 5 to 9 run back, so both ends
    // show first.
    if (direction == 2) {
        // The sum is taken in 64 bits so that two large coordinates do not overflow before
        // halving; RectAt keeps m + 1 in range.
        const auto m = int32_t((int64_t(r.y1) + r.y2) / 2);
        FillRectangleGradient(MRect(r.x1, r.y1, r.x2, m), first, second, 2, op);
        FillRectangleGradient(RectAt(r.x1, int64_t(m) + 1, r.x2, r.y2), second, first, 2, op);
    } else {
        const auto m = int32_t((int64_t(r.x1) + r.x2) / 2);
        FillRectangleGradient(MRect(r.x1, r.y1, m, r.y2), first, second, direction, op);
        FillRectangleGradient(RectAt(int64_t(m) + 1, r.y1, r.x2, r.y2), second, first, direction, op);
    }
}

void MDrawer::FillRectangleGradientType(MRect r, MColor first, MColor second, int32_t type, MColorOp op)
{
    // Even types run from the first colour, odd types from the second.
    if (type < 0 || type > 7)
        return;
    // Types 0 to 3 use direction 2 and 4 to 7 direction 1; a remainder by 4 of 0 or 1 is plain, 2
    // or 3 mirrored. Type 6, for example, mirrors from first in direction 1.
    const MColor from = type % 2 == 0 ? first : second;
    const MColor to = type % 2 == 0 ? second : first;
    const int32_t direction = type < 4 ? 2 : 1;
    if (type % 4 < 2)
        FillRectangleGradient(r, from, to, direction, op);
    else
        FillRectangleMirrorGradient(r, from, to, direction, op);
}

// Left and right bands lineWidth wide, shortened by inset at each end so they stay off pixels that
// corners or FillBorderEnds draw and no pixel takes the border operation twice.
void MDrawer::FillBorderSides(const MStyleRectangle& s, int32_t inset)
{
    const MRect& q = s.rect;
    const int64_t w = s.lineWidth;
    FillRectangle(RectAt(q.x1, int64_t(q.y1) + inset, q.x1 + w - 1, int64_t(q.y2) - inset), s.borderColor,
                  s.borderOp);
    FillRectangle(RectAt(q.x2 - w + 1, int64_t(q.y1) + inset, q.x2, int64_t(q.y2) - inset), s.borderColor,
                  s.borderOp);
}

// Top and bottom bands lineWidth tall, shortened by inset at each side.
void MDrawer::FillBorderEnds(const MStyleRectangle& s, int32_t inset)
{
    const MRect& q = s.rect;
    const int64_t w = s.lineWidth;
    FillRectangle(RectAt(int64_t(q.x1) + inset, q.y1, int64_t(q.x2) - inset, q.y1 + w - 1), s.borderColor,
                  s.borderOp);
    FillRectangle(RectAt(int64_t(q.x1) + inset, q.y2 - w + 1, int64_t(q.x2) - inset, q.y2), s.borderColor,
                  s.borderOp);
}

void MDrawer::PaintStyleRectangle(const MStyleRectangle& s)
{
    // A border or fill whose colour has alpha 0 is not drawn, whatever its operation.
    const bool hasBorder = s.borderColor.a != 0, hasFill = s.fillColor.a != 0;
    if (!hasBorder && !hasFill)
        return;
    const int64_t l = s.rect.x1, t = s.rect.y1, r = s.rect.x2, b = s.rect.y2;
    const int64_t w = s.lineWidth, c = s.cornerSize;
    const int32_t type = s.cornerType;
    // Types 1 and 3 are sized by the width, so a width of 0 or 1 gives square corners; other types
    // use cornerSize. A positive measure with a type outside 0 to 3 draws nothing, and a
    // non-positive measure always means square corners.
    const int64_t measure = type == 1 || type == 3 ? w - 1 : c;
    if (measure > 0 && (type < 0 || type > 3))
        return;

    // The fill of square corners: inside the border when there is one. A
    // negative width would push it outside the rectangle, so it counts as 0.
    const auto fillInside = [&] {
        if (!hasFill)
            return;
        const int64_t inset = hasBorder ? std::max<int64_t>(w, 0) : 0;
        const MRect inner = RectAt(l + inset, t + inset, r - inset, b - inset);
        if (s.gradientColor == s.fillColor)
            FillRectangle(inner, s.fillColor, s.fillOp);
        else
            FillRectangleGradientType(inner, s.fillColor, s.gradientColor, s.gradientType, s.fillOp);
    };

    if (measure <= 0) {
        fillInside();
        if (!hasBorder)
            return;
        // A border under 2 pixels wide is one outline. A wider one is full-height sides plus ends
        // inset by the width, so the corner squares belong to the sides only.
        if (w < 2) {
            Rectangle(s.rect, s.borderColor, s.borderOp);
        } else {
            FillBorderSides(s, 0);
            FillBorderEnds(s, s.lineWidth);
        }
        return;
    }

    // Round corners pass cornerSize to the rounded fill and outline, fill first so that the
    // outline lies on top.
    if (type == 0) {
        if (hasFill)
            FillRoundRectangle(s.rect, s.cornerSize, s.fillColor, s.fillOp);
        if (hasBorder)
            RoundRectangle(s.rect, s.cornerSize, s.borderColor, s.borderOp);
        return;
    }

    const MPoint origin(0, 0);
    // Cut corners narrower than their size form octagons, each corner cut c pixels along both of
    // its sides.
    if (type == 2 && w < c) {
        const auto P = [](int64_t x, int64_t y) { return MPoint(At(x), At(y)); };
        // With a thin border the fill is the octagon itself, and the outline repeats the first
        // point to close the shape.
        if (w < 2) {
            const MPoint octagon[] = {P(l, t + c), P(l, b - c), P(l + c, b), P(r - c, b),
                                      P(r, b - c), P(r, t + c), P(r - c, t), P(l + c, t)};
            if (hasFill)
                FillPolygon(Points({octagon[0], octagon[1], octagon[2], octagon[3], octagon[4], octagon[5],
                                    octagon[6], octagon[7]}),
                            s.fillColor, s.fillOp, origin);
            if (hasBorder)
                PolyLine(Points({octagon[0], octagon[1], octagon[2], octagon[3], octagon[4], octagon[5],
                                 octagon[6], octagon[7], octagon[0]}),
                         MLineStyle(s.borderColor, s.borderOp, 1), origin);
            return;
        }
        // The fill octagon is inset by the width, and the border is four corner quadrilaterals
        // between the outer and inner cuts.
        if (hasFill)
            FillPolygon(Points({P(l + w, t + c), P(l + w, b - c), P(l + c, b - w), P(r - c, b - w),
                                P(r - w, b - c), P(r - w, t + c), P(r - c, t + w), P(l + c, t + w)}),
                        s.fillColor, s.fillOp, origin);
        if (!hasBorder)
            return;
        FillPolygon(Points({P(l, t + c), P(l + w, t + c), P(l + c, t + w), P(l + c, t)}), s.borderColor,
                    s.borderOp, origin);
        FillPolygon(Points({P(l, b - c), P(l + w, b - c), P(l + c, b - w), P(l + c, b)}), s.borderColor,
                    s.borderOp, origin);
        FillPolygon(Points({P(r, b - c), P(r - w, b - c), P(r - c, b - w), P(r - c, b)}), s.borderColor,
                    s.borderOp, origin);
        FillPolygon(Points({P(r, t + c), P(r - w, t + c), P(r - c, t + w), P(r - c, t)}), s.borderColor,
                    s.borderOp, origin);
        // The straight bands start at c + 1 from each corner, past where the corner quadrilaterals
        // end.
        FillBorderSides(s, At(c + 1));
        FillBorderEnds(s, At(c + 1));
        return;
    }

    // Corner types 1 and 3, and cut corners at least as wide as their size,
    // which are drawn bevelled.
    fillInside();
    if (!hasBorder)
        return;
    // In each w by w corner box, a filled circle of radius lineWidth centred on the inner corner
    // point leaves a quarter disc, which rounds the outer edge.
    if (type == 1) {
        const MRect boxes[] = {RectAt(l, t, l + w - 1, t + w - 1), RectAt(l, b - w + 1, l + w - 1, b),
                               RectAt(r - w + 1, b - w + 1, r, b), RectAt(r - w + 1, t, r, t + w - 1)};
        const MPoint centres[] = {MPoint(At(l + w), At(t + w)), MPoint(At(l + w), At(b - w)),
                                  MPoint(At(r - w), At(b - w)), MPoint(At(r - w), At(t + w))};
        // The scope narrows the clip to one box at a time and is restored before the straight
        // bands, which must not be limited to the last box.
        MDrawerClipScope scope(this);
        for (int i = 0; i < 4; ++i) {
            scope.SetClip(boxes[i], true);
            // A box outside the current clip leaves the scope empty, and its circle is skipped.
            if (!scope.IsEmpty())
                FillCircle(centres[i], s.lineWidth, s.borderColor, s.borderOp);
        }
        scope.Restore();
        FillBorderSides(s, s.lineWidth);
        FillBorderEnds(s, s.lineWidth);
        return;
    }
    // Row t + i runs from l + w - 1 - i to r - w + i, and so does row b - i.
    // Rows outside the clip draw nothing, so only those inside are visited:
    // a huge width costs no more than the rows that can show.
    const MRect clip = GetClipRect();
    // The bounds keep i to values where row t + i or row b - i can fall in the clip. For t = 0, b
    // = 99, w = 1000000 and clip rows 10 to 20, i runs from 10 to 89 only.
    const int64_t first = std::max<int64_t>(0, std::min<int64_t>(clip.y1 - t, b - clip.y2));
    const int64_t last = std::min<int64_t>(w - 1, std::max<int64_t>(clip.y2 - t, b - clip.y1));
    for (int64_t i = first; i <= last; ++i) {
        // With l = 0, r = 9 and w = 3, the spans for i = 0, 1 and 2 are 2 to 6, 1 to 7 and 0 to 8,
        // widening by one pixel per row.
        const int32_t x1 = At(l + w - 1 - i), x2 = At(r - w + i);
        // Each row is checked again because the range mixes top and bottom rows; the check also
        // keeps t + i within 32 bits for the cast.
        if (clip.y1 <= t + i && t + i <= clip.y2)
            FillHorizontalLine(x1, int32_t(t + i), x2, s.borderColor, s.borderOp);
        if (clip.y1 <= b - i && b - i <= clip.y2)
            FillHorizontalLine(x1, int32_t(b - i), x2, s.borderColor, s.borderOp);
    }
    // Only the sides are added: the bevel rows already form the top and bottom ends, and the sides
    // start w rows in, below them.
    FillBorderSides(s, s.lineWidth);
}
